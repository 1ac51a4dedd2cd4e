/*
 * Makes the update dialogs from QML and carries the user's answer back to a waiting coroutine.
 * askToUpdate() opens the offer and suspends until the dialog calls answer(), whose signal resumes
 * it. The progress dialog runs through openProgress(), setProgress() and closeProgress() in that
 * order. Both dialogs are held by QPointer, so one that is already gone reads as null.
 */
#include "core/view/quick_update_presenter.h"

#include "core/async/signal_wait.h"
#include "core/logging/log_categories.h"
#include "core/update_service/update_service.h"

#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>

QuickUpdatePresenter::QuickUpdatePresenter(QQuickItem *place)
    : UpdatePresenter(place)
    , m_place(place)
{}

QuickUpdatePresenter::~QuickUpdatePresenter()
{
    // As children the dialogs would go only in ~QObject, after this class's own part has ended;
    // deleting them here comes earlier. Deleting null does nothing.
    delete m_offerDialog;
    delete m_progressDialog;
}

QCoro::Task<bool> QuickUpdatePresenter::askToUpdate(UpdateOffer offer)
{
    QVariantMap properties;
    properties.insert(QStringLiteral("title"), offer.dialogTitle());
    properties.insert(QStringLiteral("message"), offer.updateMessage);
    m_offerDialog = createDialog(QStringLiteral("UpdateDialog.qml"), properties);
    // Without a dialog nobody could answer and the wait below would not end, so this counts as a
    // refusal.
    if (!m_offerDialog)
        co_return false;
    SignalWait answered(this, &QuickUpdatePresenter::answered);
    co_await answered;
    if (m_offerDialog)
        m_offerDialog->deleteLater();
    co_return m_accepted;
}

void QuickUpdatePresenter::answer(bool accepted)
{
    // Stored before the signal, since the coroutine reads it once the signal wakes it.
    m_accepted = accepted;
    Q_EMIT answered();
}

void QuickUpdatePresenter::openProgress()
{
    QVariantMap properties;
    properties.insert(QStringLiteral("fraction"), 0.0);
    properties.insert(QStringLiteral("progressText"), UpdateService::progressText(0));
    m_progressDialog = createDialog(QStringLiteral("UpdateProgressDialog.qml"), properties);
}

void QuickUpdatePresenter::setProgress(double fraction, const QString &text)
{
    if (!m_progressDialog)
        return;
    m_progressDialog->setProperty("fraction", fraction);
    m_progressDialog->setProperty("progressText", text);
}

void QuickUpdatePresenter::closeProgress()
{
    if (m_progressDialog)
        m_progressDialog->deleteLater();
}

QObject *QuickUpdatePresenter::createDialog(const QString &file, const QVariantMap &properties)
{
    QQmlEngine *engine = qmlEngine(m_place);
    if (!engine)
        return nullptr;
    QQmlComponent component(engine, QUrl(QStringLiteral("qrc:/qt/qml/Pennyloft/") + file));
    QVariantMap initial = properties;
    // The "parent" property places the dialog in the scene; setParent() below separately ties its
    // lifetime to this presenter.
    initial.insert(QStringLiteral("parent"), QVariant::fromValue(m_place));
    initial.insert(QStringLiteral("presenter"), QVariant::fromValue(static_cast<QObject *>(this)));
    QObject *dialog = component.createWithInitialProperties(initial, qmlContext(m_place));
    if (!dialog) {
        qCWarning(lcUpdate).noquote() << "update dialog" << file << "could not be made:" << component.errorString();
        return nullptr;
    }
    dialog->setParent(this);
    // Called by name because open() belongs to the QML type and QObject does not declare it.
    QMetaObject::invokeMethod(dialog, "open");
    return dialog;
}
