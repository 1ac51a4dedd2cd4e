#pragma once

#include "core/update_service/update_presenter.h"

#include <QPointer>
#include <QtQml/qqmlregistration.h>

class QQuickItem;

// Shows the update dialogs (UpdateDialog.qml, UpdateProgressDialog.qml) over the main layout.
// A child of the layout's item, so it goes when the layout goes and the update service then
// shows nothing more.
class QuickUpdatePresenter : public UpdatePresenter
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the main layout")
public:
    explicit QuickUpdatePresenter(QQuickItem *place);
    ~QuickUpdatePresenter() override;

    QCoro::Task<bool> askToUpdate(UpdateOffer offer) override;
    void openProgress() override;
    void setProgress(double fraction, const QString &text) override;
    void closeProgress() override;

    // The offer dialog's buttons: "立即升级" (true) or "稍后提示" (false).
    Q_INVOKABLE void answer(bool accepted);

Q_SIGNALS:
    void answered();

private:
    QObject *createDialog(const QString &file, const QVariantMap &properties);

    QQuickItem *m_place;
    QPointer<QObject> m_offerDialog;
    QPointer<QObject> m_progressDialog;
    bool m_accepted = false;
};
