#pragma once

#include "features/investment/models/investment_model.h"
#include "features/investment/services/fund_quote.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

// The investment editor: a new holding, or the one passed along with the navigation. For funds
// and stocks it looks up the name and NAV by code and fills in the name and the market value.
// Fields are checked only on save; the screen closes after a save or delete succeeds.
class AddInvestmentPageState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariant investment READ investment WRITE setInvestment NOTIFY investmentChanged)
    Q_PROPERTY(bool editing READ editing NOTIFY investmentChanged)
    Q_PROPERTY(QString title READ title NOTIFY investmentChanged)
    Q_PROPERTY(QString deleteQuestion READ deleteQuestion NOTIFY investmentChanged)
    Q_PROPERTY(QStringList typeLabels READ typeLabels CONSTANT)
    Q_PROPERTY(int typeIndex READ typeIndex WRITE setTypeIndex NOTIFY fieldsChanged)
    Q_PROPERTY(bool showsCodeFields READ showsCodeFields NOTIFY fieldsChanged)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY fieldsChanged)
    Q_PROPERTY(QString cost READ cost WRITE setCost NOTIFY fieldsChanged)
    Q_PROPERTY(QString currentValue READ currentValue WRITE setCurrentValue NOTIFY fieldsChanged)
    Q_PROPERTY(QString fundCode READ fundCode WRITE setFundCode NOTIFY fieldsChanged)
    Q_PROPERTY(QString shares READ shares WRITE setShares NOTIFY fieldsChanged)
    Q_PROPERTY(QString nameError READ nameError NOTIFY fieldsChanged)
    Q_PROPERTY(QString costError READ costError NOTIFY fieldsChanged)
    Q_PROPERTY(QString currentValueError READ currentValueError NOTIFY fieldsChanged)
    Q_PROPERTY(bool fetching READ fetching NOTIFY fetchingChanged)

public:
    struct Services
    {
        std::function<QCoro::Task<>(InvestmentModel)> addInvestment;
        std::function<QCoro::Task<>(InvestmentModel)> updateInvestmentFull;
        std::function<QCoro::Task<>(qint64)> deleteInvestment;
        std::function<QCoro::Task<std::optional<FundInfo>>(QString)> fetchFundInfo;
    };

    // QML: the services the program installed (ScreenServices). Tests pass their own.
    explicit AddInvestmentPageState(QObject *parent = nullptr);
    AddInvestmentPageState(Services services, QObject *parent = nullptr);

    // The stored types, in the order of the choice field ("fund", "stock", "financial_product").
    static QStringList types();

    QVariant investment() const;
    void setInvestment(const QVariant &investment);
    bool editing() const { return m_investment.has_value(); }
    QString title() const;
    QString deleteQuestion() const;

    QStringList typeLabels() const;
    int typeIndex() const { return m_typeIndex; }
    void setTypeIndex(int index);
    QString type() const { return types().value(m_typeIndex); }
    // The code and shares fields are shown for funds and stocks only.
    bool showsCodeFields() const;

    QString name() const { return m_name; }
    void setName(const QString &text);
    QString cost() const { return m_cost; }
    void setCost(const QString &text);
    QString currentValue() const { return m_currentValue; }
    void setCurrentValue(const QString &text);
    QString fundCode() const { return m_fundCode; }
    void setFundCode(const QString &text);
    QString shares() const { return m_shares; }
    void setShares(const QString &text);
    QString nameError() const { return m_nameError; }
    QString costError() const { return m_costError; }
    QString currentValueError() const { return m_currentValueError; }
    bool fetching() const { return m_fetching; }

    // The record the fields describe. The code and shares fields count even while hidden.
    InvestmentModel buildInvestment() const;

    // Looks up the code's fund name and NAV and fills in the name and the market value.
    Q_INVOKABLE void fetchInfo();
    // The save button: checks the fields, then adds or rewrites the holding.
    Q_INVOKABLE void saveInvestment();
    // The delete confirmation answered yes.
    Q_INVOKABLE void deleteInvestment();

Q_SIGNALS:
    void investmentChanged();
    void fieldsChanged();
    void fetchingChanged();
    void message(const QString &text);
    // Saved or deleted: the editor goes back.
    void closeRequested();

private:
    bool checkFields();
    void setField(QString &field, const QString &text);
    void setFetching(bool fetching);
    QCoro::Task<> runFetch(QString code);
    QCoro::Task<> runSave(InvestmentModel investment);
    QCoro::Task<> runDelete(qint64 id, QString name);

    Services m_services;
    std::optional<InvestmentModel> m_investment;
    int m_typeIndex = 0;
    QString m_name;
    QString m_cost;
    QString m_currentValue;
    QString m_fundCode;
    QString m_shares;
    QString m_nameError;
    QString m_costError;
    QString m_currentValueError;
    bool m_fetching = false;
    // A save or delete runs; further presses are ignored (no busy look of its own).
    bool m_writing = false;
};
