#pragma once

#include "features/import/models/import_choices.h"
#include "features/import/view/import_booking_state.h"
#include "features/import/view/import_file_state.h"
#include "features/import/view/import_preview_state.h"

#include <QCoroTask>
#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <functional>

class ImportRepository;

// The import screen: choose a file, map a bank file's columns, look at the rows as they will
// be booked and change them (accounts and categories per source text, and per row), then book
// them as one batch with a progress bar and a cancel that leaves nothing half-booked.
//
// This class keeps the screen's stage and the choices remembered for the next file; its parts
// hold the rest: `file` the bill file and its columns, `preview` the rows and their changes,
// `booking` the progress of a booking.
class ImportPageState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(Stage stage READ stage NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    Q_PROPERTY(ImportFileState *file READ file CONSTANT)
    Q_PROPERTY(ImportPreviewState *preview READ preview CONSTANT)
    Q_PROPERTY(ImportBookingState *booking READ booking CONSTANT)

public:
    enum class Stage
    {
        Choose, // no file yet, or one that could not be read
        Loading,
        Columns, // a CSV of no known format: which column holds what
        Preview,
        Booking,
    };
    Q_ENUM(Stage)

    struct Services
    {
        ImportRepository *repository = nullptr;
        std::function<QCoro::Task<qint64>(AccountModel)> createAccount;
        // The entry screen's category list of a type, the user's own included.
        std::function<QCoro::Task<QStringList>(QString)> categories;
        std::function<QCoro::Task<>()> refreshAllCaches;
        std::function<void()> restartCollections;
    };

    // QML: the services the program installed (ScreenServices). Tests pass their own.
    explicit ImportPageState(QObject *parent = nullptr);
    explicit ImportPageState(Services services, QObject *parent = nullptr);

    Stage stage() const { return m_stage; }
    QString errorText() const { return m_errorText; }
    ImportFileState *file() { return &m_file; }
    ImportPreviewState *preview() { return &m_preview; }
    ImportBookingState *booking() { return &m_booking; }

    // A file chosen in the dialog or dropped on the screen: a local path or a file URL.
    Q_INVOKABLE void openFile(const QString &pathOrUrl);
    // Back to choosing a file.
    Q_INVOKABLE void chooseAnotherFile();
    // The column stage is done: remembers the columns and reads the rows under them.
    Q_INVOKABLE void confirmColumns();

    // "导入 N 笔": books the ticked rows; the screen then shows the list of imports.
    Q_INVOKABLE void startImport();
    // Stops a booking between two requests; what was written is deleted again.
    Q_INVOKABLE void cancelImport();

Q_SIGNALS:
    void changed();
    void message(const QString &text);
    // The rows were booked: the screen leaves for the list of imports.
    void imported();

private:
    void setStage(Stage stage);
    void fail(const QString &error);
    void rememberChoices();
    QCoro::Task<> runOpen(QString path);
    QCoro::Task<> runPreview();

    Services m_services;
    Stage m_stage = Stage::Choose;
    QString m_errorText;
    ImportChoices m_choices;
    ImportFileState m_file;
    ImportPreviewState m_preview;
    ImportBookingState m_booking;
};
