#pragma once

#include "features/import/models/import_preview.h"
#include "features/import/parsing/bill_reader.h"
#include "features/import/view/import_row_list_model.h"

#include <QCoroTask>
#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>

class ImportRepository;

// The import screen: choose a file, map a bank file's columns, look at the rows as they will
// be booked and change them (accounts and categories per source text, and per row), then book
// them as one batch with a progress bar and a cancel that leaves nothing half-booked.
//
class ImportPageState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(Stage stage READ stage NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    Q_PROPERTY(QString fileName READ fileName NOTIFY changed)
    Q_PROPERTY(QString sourceText READ sourceText NOTIFY changed)
    // The column stage.
    Q_PROPERTY(QStringList columnNames READ columnNames NOTIFY changed)
    Q_PROPERTY(QVariantList sampleRows READ sampleRows NOTIFY changed)
    Q_PROPERTY(QVariantList columnFields READ columnFields NOTIFY changed)
    Q_PROPERTY(QString columnProblem READ columnProblem NOTIFY changed)
    // The preview.
    Q_PROPERTY(ImportRowListModel *rows READ rows CONSTANT)
    Q_PROPERTY(QString summaryText READ summaryText NOTIFY changed)
    Q_PROPERTY(QVariantList accountOptions READ accountOptions NOTIFY changed)
    Q_PROPERTY(QVariantList methodMappings READ methodMappings NOTIFY changed)
    Q_PROPERTY(QVariantList categoryMappings READ categoryMappings NOTIFY changed)
    Q_PROPERTY(QVariantList accountChanges READ accountChanges NOTIFY changed)
    Q_PROPERTY(QString blockerText READ blockerText NOTIFY changed)
    Q_PROPERTY(bool canImport READ canImport NOTIFY changed)
    Q_PROPERTY(QString importButtonText READ importButtonText NOTIFY changed)
    // Booking.
    Q_PROPERTY(double progress READ progress NOTIFY changed)
    Q_PROPERTY(QString progressText READ progressText NOTIFY changed)
    Q_PROPERTY(bool cancelling READ cancelling NOTIFY changed)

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
    ~ImportPageState() override;

    Stage stage() const { return m_stage; }
    QString errorText() const { return m_errorText; }
    QString fileName() const;
    QString sourceText() const;

    QStringList columnNames() const;
    QVariantList sampleRows() const;
    QVariantList columnFields() const;
    QString columnProblem() const;

    ImportRowListModel *rows() { return &m_rows; }
    QString summaryText() const;
    QVariantList accountOptions() const;
    QVariantList methodMappings() const;
    QVariantList categoryMappings() const;
    QVariantList accountChanges() const;
    QString blockerText() const;
    bool canImport() const;
    QString importButtonText() const;

    double progress() const;
    QString progressText() const;
    bool cancelling() const { return m_cancelRequested; }

    // A file chosen in the dialog or dropped on the screen: a local path or a file URL.
    Q_INVOKABLE void openFile(const QString &pathOrUrl);
    // Back to choosing a file.
    Q_INVOKABLE void chooseAnotherFile();

    // The column stage: the column (-1 for none) of a field ("date", "amount", …).
    Q_INVOKABLE void chooseColumn(const QString &field, int column);
    Q_INVOKABLE void confirmColumns();

    // The mapping editor; -1 chooses no account.
    Q_INVOKABLE void mapMethod(const QString &method, qint64 accountId);
    // Makes an account named like the method (a bank card, or an account of our own export
    // that this user has not got yet) and maps the method to it.
    Q_INVOKABLE void createAccountFor(const QString &method);
    Q_INVOKABLE void mapCategory(const QString &type, const QString &sourceCategory, const QString &category);
    // The category choices of a type, with `current` added when the list lacks it.
    Q_INVOKABLE QStringList categoryOptions(const QString &type, const QString &current) const;

    // One row (by its position in the table).
    Q_INVOKABLE void setRowTicked(int row, bool ticked);
    Q_INVOKABLE void setRowType(int row, const QString &type);
    Q_INVOKABLE void setRowAccount(int row, qint64 accountId);
    Q_INVOKABLE void setRowToAccount(int row, qint64 accountId);
    Q_INVOKABLE void setRowCategory(int row, const QString &category);
    // What the row editor shows: type, account and toAccount (ids, -1 for none), category,
    // ticked, tickable, and a title.
    Q_INVOKABLE QVariantMap rowDetails(int row) const;

    // "导入 N 笔": books the ticked rows; the screen then shows the list of imports.
    Q_INVOKABLE void startImport();
    // Stops a booking between two requests; what was written is deleted again.
    Q_INVOKABLE void cancelImport();

    const ImportPreview *preview() const { return m_preview.get(); }

Q_SIGNALS:
    void changed();
    void message(const QString &text);
    // The rows were booked: the screen leaves for the list of imports.
    void imported();

private:
    void setStage(Stage stage);
    void fail(const QString &error);
    void previewChanged();
    void rememberChoices();
    QCoro::Task<> runOpen(QString path);
    QCoro::Task<> runPreview(ColumnMapping mapping);
    QCoro::Task<> runCreateAccount(QString method);
    QCoro::Task<> runImport();

    Services m_services;
    Stage m_stage = Stage::Choose;
    QString m_errorText;
    std::optional<BillTable> m_table;
    BillReader::Layout m_layout;
    ColumnMapping m_mapping;
    ImportChoices m_choices;
    QStringList m_expenseCategories;
    QStringList m_incomeCategories;
    std::unique_ptr<ImportPreview> m_preview;
    ImportRowListModel m_rows;
    int m_booked = 0;
    int m_toBook = 0;
    bool m_cancelRequested = false;
    // Set when the screen goes: a booking still running stops and deletes what it wrote.
    std::shared_ptr<bool> m_gone = std::make_shared<bool>(false);
};
