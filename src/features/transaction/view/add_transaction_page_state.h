#pragma once

#include "core/view/app_context.h"
#include "features/account/models/account_model.h"
#include "features/transaction/view/account_picker_model.h"
#include "features/transaction/view/ledger_actions.h"

#include <QColor>
#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <optional>

class AccountsProvider;
class PreferencesStore;

// The entry screen for one expense, income or transfer, new or edited: the keypad, the type,
// the accounts of both sides, the category lists, the note, and the checks and record of a save.
class AddTransactionPageState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool editMode READ editMode NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString saveText READ saveText NOTIFY changed)
    Q_PROPERTY(QString selectedType READ selectedType NOTIFY changed)
    Q_PROPERTY(QString amountText READ amountText NOTIFY changed)
    Q_PROPERTY(int amountFontSize READ amountFontSize NOTIFY changed)
    Q_PROPERTY(QString accountBoxText READ accountBoxText NOTIFY changed)
    Q_PROPERTY(bool accountBoxEmpty READ accountBoxEmpty NOTIFY changed)
    Q_PROPERTY(QString fromAccountText READ fromAccountText NOTIFY changed)
    Q_PROPERTY(QString toAccountText READ toAccountText NOTIFY changed)
    Q_PROPERTY(bool hasFromAccount READ hasFromAccount NOTIFY changed)
    Q_PROPERTY(bool hasToAccount READ hasToAccount NOTIFY changed)
    Q_PROPERTY(bool canSwap READ canSwap NOTIFY changed)
    Q_PROPERTY(bool includeInBudget READ includeInBudget WRITE setIncludeInBudget NOTIFY changed)
    Q_PROPERTY(QStringList categories READ categories NOTIFY changed)
    Q_PROPERTY(QString selectedCategory READ selectedCategory NOTIFY changed)
    Q_PROPERTY(QString description READ description WRITE setDescription NOTIFY changed)
    Q_PROPERTY(QString newCategoryText READ newCategoryText WRITE setNewCategoryText NOTIFY changed)
    Q_PROPERTY(QString addCategoryTitle READ addCategoryTitle NOTIFY changed)
    Q_PROPERTY(bool isSaving READ isSaving NOTIFY changed)
    Q_PROPERTY(AccountPickerModel *picker READ picker CONSTANT)

public:
    struct Services
    {
        LedgerActions ledger;
        // Where the category lists are kept; must outlive the state.
        PreferencesStore *store = nullptr;
        // The accounts the screen follows; without them (tests) setAccounts() gives them.
        AccountsProvider *accounts = nullptr;
    };

    // QML: the services the program installed (ScreenServices). Tests pass their own.
    explicit AddTransactionPageState(QObject *parent = nullptr);
    explicit AddTransactionPageState(Services services, QObject *parent = nullptr);

    // Starts the screen: edit mode when `extra` holds a TransactionModel; then loads the stored
    // category lists.
    Q_INVOKABLE void open(const QVariant &extra);
    QCoro::Task<> openAndLoad(std::optional<TransactionModel> editing);

    // The accounts the screen names and offers.
    void setAccounts(QList<AccountModel> accounts);

    bool editMode() const { return m_editing.has_value(); }
    QString title() const;
    QString saveText() const;
    QString selectedType() const { return m_selectedType; }
    QString amountText() const { return m_amountText; }
    int amountFontSize() const { return m_amountText.size() <= 10 ? 52 : 36; }
    QString accountBoxText() const;
    bool accountBoxEmpty() const;
    QString fromAccountText() const;
    QString toAccountText() const;
    bool hasFromAccount() const { return accountName(m_fromAccountId).has_value(); }
    bool hasToAccount() const { return accountName(m_toAccountId).has_value(); }
    bool canSwap() const { return m_fromAccountId && m_toAccountId; }
    bool includeInBudget() const { return m_includeInBudget; }
    void setIncludeInBudget(bool on);
    QStringList categories() const { return categoriesOf(m_selectedType); }
    QString selectedCategory() const { return m_selectedCategory; }
    QString description() const { return m_description; }
    void setDescription(const QString &text);
    QString newCategoryText() const { return m_newCategoryText; }
    void setNewCategoryText(const QString &text);
    QString addCategoryTitle() const;
    bool isSaving() const { return m_isSaving; }
    AccountPickerModel *picker() { return &m_picker; }

    std::optional<qint64> fromAccountId() const { return m_fromAccountId; }
    std::optional<qint64> toAccountId() const { return m_toAccountId; }
    QStringList expenseCategories() const { return m_expenseCategories; }
    QStringList incomeCategories() const { return m_incomeCategories; }

    // A keypad key (or the same key from the physical keyboard).
    Q_INVOKABLE void pressKey(const QString &key);
    Q_INVOKABLE void selectType(const QString &type);
    Q_INVOKABLE void selectCategory(const QString &category);
    Q_INVOKABLE QString categoryIcon(const QString &category) const;
    Q_INVOKABLE void swapAccounts();
    Q_INVOKABLE void toggleIncludeInBudget() { setIncludeInBudget(!m_includeInBudget); }

    // Fills the picker for the side a box stands for and asks the screen to show it.
    Q_INVOKABLE void showSelectAccountSheet(bool fromSide);
    // The account box of an expense or income: the from-side for an expense, else the to-side.
    Q_INVOKABLE void showAccountBoxPicker() { showSelectAccountSheet(m_selectedType == QLatin1String("expense")); }
    // A row of the picker was chosen.
    Q_INVOKABLE void chooseAccount(int row);

    // The add-category dialog's "添加"; true when the dialog may close.
    Q_INVOKABLE bool addCustomCategory();

    Q_INVOKABLE void save();
    // The screen is going away (close button, Escape): a save still running completes in the
    // ledger but shows nothing and does not go back again, also while the screen's leaving
    // animation keeps this state alive.
    Q_INVOKABLE void close() { m_closed = true; }
    QCoro::Task<> saveTransaction();

Q_SIGNALS:
    void changed();
    void message(const QString &text, AppContext::Tone tone, int durationMs);
    void accountPickerRequested();
    void accountPickerDone();
    // The save went through: the screen goes back.
    void saved();

private:
    QStringList categoriesOf(const QString &type) const;
    std::optional<QString> accountName(std::optional<qint64> id) const;
    QString nameOrPlaceholder(std::optional<qint64> id, const QString &placeholder) const;
    void keepCategoryInList();
    void warn(const QString &text) { Q_EMIT message(text, AppContext::Tone::Plain, 4000); }

    LedgerActions m_actions;
    QPointer<PreferencesStore> m_store;
    QList<AccountModel> m_accounts;
    AccountPickerModel m_picker;

    std::optional<TransactionModel> m_editing;
    QString m_selectedType;
    QString m_amountText = QStringLiteral("0");
    std::optional<qint64> m_fromAccountId;
    std::optional<qint64> m_toAccountId;
    QString m_selectedCategory = QStringLiteral("其他");
    bool m_includeInBudget = false;
    bool m_isSaving = false;
    bool m_saveInProgress = false;
    bool m_closed = false;
    QStringList m_expenseCategories;
    QStringList m_incomeCategories;
    QString m_description;
    QString m_newCategoryText;
};
