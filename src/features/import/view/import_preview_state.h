#pragma once

#include "features/import/models/import_preview.h"
#include "features/import/view/import_row_list_model.h"

#include <QCoroTask>
#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>

// The rows of a bill as they will be booked, and the changes made to them: the account of each
// payment method and the category of each source category (remembered for the next bill), and
// each row's own choices. Edits are taken only while the screen shows the preview (editable).
class ImportPreviewState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the import screen's state.")
    Q_PROPERTY(ImportRowListModel *rows READ rows CONSTANT)
    Q_PROPERTY(QString summaryText READ summaryText NOTIFY changed)
    Q_PROPERTY(QVariantList accountOptions READ accountOptions NOTIFY changed)
    Q_PROPERTY(QVariantList methodMappings READ methodMappings NOTIFY changed)
    Q_PROPERTY(QVariantList categoryMappings READ categoryMappings NOTIFY changed)
    Q_PROPERTY(QVariantList accountChanges READ accountChanges NOTIFY changed)
    Q_PROPERTY(QString blockerText READ blockerText NOTIFY changed)
    Q_PROPERTY(bool canImport READ canImport NOTIFY changed)
    Q_PROPERTY(QString importButtonText READ importButtonText NOTIFY changed)

public:
    using CreateAccount = std::function<QCoro::Task<qint64>(AccountModel)>;

    explicit ImportPreviewState(CreateAccount createAccount, QObject *parent = nullptr);

    // The entry screen's category lists, which the category choices offer.
    void setCategories(QStringList expense, QStringList income);
    // Shows a preview (null shows none).
    void show(std::unique_ptr<ImportPreview> preview);
    void clear() { show(nullptr); }
    // Whether the screen takes changes now (its preview stage, not while booking).
    void setEditable(bool editable);
    const ImportPreview *preview() const { return m_preview.get(); }

    ImportRowListModel *rows() { return &m_rows; }
    QString summaryText() const;
    QVariantList accountOptions() const;
    QVariantList methodMappings() const;
    QVariantList categoryMappings() const;
    QVariantList accountChanges() const;
    QString blockerText() const;
    // Editable, and nothing holds the ticked rows back.
    bool canImport() const;
    QString importButtonText() const;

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

Q_SIGNALS:
    void changed();
    void message(const QString &text);
    // A mapping changed: the preview's choices are worth remembering.
    void choicesEdited();

private:
    bool hasRow(int row) const;
    void previewChanged();
    QCoro::Task<> runCreateAccount(QString method);

    CreateAccount m_createAccount;
    QStringList m_expenseCategories;
    QStringList m_incomeCategories;
    std::unique_ptr<ImportPreview> m_preview;
    // After the preview: it goes first.
    ImportRowListModel m_rows;
    bool m_editable = false;
};
