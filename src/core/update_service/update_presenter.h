#pragma once

#include "core/update_service/update_manifest.h"

#include <QCoroTask>
#include <QObject>

// The update dialogs as UpdateService sees them. The main layout provides one; when it is
// destroyed, the service treats the layout as no longer shown and opens or updates nothing.
class UpdatePresenter : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // The modal offer: title offer.dialogTitle(), body offer.updateMessage, buttons
    // "稍后提示" (false) and "立即升级" (true).
    virtual QCoro::Task<bool> askToUpdate(UpdateOffer offer) = 0;

    // The modal download progress "正在下载更新...": opened at 0.0%, then fraction (0..1) with
    // its text (e.g. "42.5%"), then closed.
    virtual void openProgress() = 0;
    virtual void setProgress(double fraction, const QString &text) = 0;
    virtual void closeProgress() = 0;
};
