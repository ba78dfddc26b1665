/*
 * Looks up earlier prices of one goods item and hands the chosen one back as text. SetQuery must
 * succeed first: it stores the select and the codes that BitBtn1Click then runs with the two dates
 * over dm->dsQryQueryPrice. Choosing a row copies its three figures into the public strings and
 * accepts; done() closes the shared dataset and wipes the strings on any other ending.
 */
#include "basicdata/TfrmQueryPrice.h"
#include "basicdata/TradeHistory.h"
#include "core/data/Tdm.h"
#include "core/forms/MsgBox.h"
#include "core/system/Clock.h"
#include "platform/ui/DBGridEh.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TfrmQueryPrice::TfrmQueryPrice(QWidget *parent) : TfrmBase(parent)
{
    setObjectName(QStringLiteral("frmQueryPrice"));
    setWindowTitle(QStringLiteral("近期价格比较"));
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    resize(500, 333);
    setEnterAsTab(false);
    const QDate today = Clock::today();
    // The period defaults to the current month, its end being the day before the next month's
    // first. On 15 February 2024 that gives 1 to 29 February, so month lengths and year ends need
    // no special case.
    const QDate first(today.year(), today.month(), 1);
    auto dateEdit = [this](const char *name, const QDate &d) {
        auto *e = new QDateEdit(d, this);
        e->setObjectName(QString::fromLatin1(name));
        e->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        e->setCalendarPopup(true);
        return e;
    };
    dt1 = dateEdit("dt1", first);
    dt2 = dateEdit("dt2", first.addMonths(1).addDays(-1));
    BitBtn1 = new QPushButton(QStringLiteral("查询"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setAutoDefault(false);
    BitBtn2 = new QPushButton(QStringLiteral("选择价格"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn2->setAutoDefault(false);
    DBGridEh1 = new DBGridEh(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGridEh1->setMouseTracking(true);
    // Only the first four titles sort.
    DBGridEh1->setSortableColumns([](int column) { return column < 4; });
    auto col = [](const char *field, int width) {
        // One string serves as both field name and title, so the query must return its columns
        // under these very names.
        return gridColumn(QString::fromUtf8(field), QString::fromUtf8(field), width);
    };
    DBGridEh1->setColumns({col("单据编号", 120), col("业务日期", 80), col("经手人", 80), col("单价", 70),
                           col("折扣", 40), col("折后价", 70)});
    DBGridEh1->setDataSet(&dm->dsQryQueryPrice);

    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("从"), this));
    top->addWidget(dt1);
    top->addWidget(new QLabel(QStringLiteral("至"), this));
    top->addWidget(dt2);
    top->addWidget(BitBtn1);
    top->addWidget(BitBtn2);
    top->addStretch(1);
    layout->addLayout(top);
    layout->addWidget(DBGridEh1, 1);

    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    connect(BitBtn2, &QPushButton::clicked, this, &TfrmQueryPrice::DBGridEh1DblClick);
    connect(DBGridEh1, &DBGridEh::rowDoubleClicked, this, &TfrmQueryPrice::DBGridEh1DblClick);
}

TfrmQueryPrice::~TfrmQueryPrice()
{
    // The grid is a child widget and is destroyed only after this body, so it drops the data
    // module's dataset here.
    DBGridEh1->setDataSet(nullptr);
}

bool TfrmQueryPrice::SetQuery(const QString &billTable, const QString &spCode, const QString &unitCode)
{
    const TradeHistory::TradeKind *kind = TradeHistory::tradeKind(billTable);
    // An unknown table returns before anything is stored, so an earlier query stays in force.
    if (!kind)
        return false;
    m_select = TradeHistory::priceSelect(*kind);
    m_spCode = spCode;
    m_unitCode = unitCode;
    return true;
}

bool TfrmQueryPrice::BitBtn1Click()
{
    db::DataSet &ds = dm->dsQryQueryPrice;
    if (m_select.isEmpty())
        return false;
    QString failure;
    try {
        // The old binds are cleared so that a repeated search carries only the current codes and
        // dates. An error is kept as text and shown once the handler has ended; an empty result
        // still counts as success.
        ds.Close();
        ds.setCommandText(m_select);
        ds.clearBinds();
        for (const auto &b : TradeHistory::priceBinds(m_spCode, m_unitCode, dt1->date(), dt2->date()))
            ds.bind(b.first, b.second);
        ds.Open();
    } catch (const db::DbError &e) {
        failure = e.message();
    }
    if (!failure.isEmpty()) {
        ShowError(failure, QStringLiteral("错误提示"));
        return false;
    }
    return true;
}

void TfrmQueryPrice::DBGridEh1DblClick()
{
    db::DataSet &ds = dm->dsQryQueryPrice;
    if (!ds.Active() || ds.IsEmpty() || ds.RecNo() < 0) {
        ShowInfo(QStringLiteral("没有数据可选择。"), QStringLiteral("友情提示"));
        return;
    }
    // The figures are copied before accept(), because accept() ends in done(), which closes the
    // dataset they are read from.
    FstrPrice = TradeHistory::plainNumber(ds.FieldByName(QStringLiteral("单价")));
    FJK = TradeHistory::plainNumber(ds.FieldByName(QStringLiteral("折扣")));
    FJKPrice = TradeHistory::plainNumber(ds.FieldByName(QStringLiteral("折后价")));
    accept();
}

void TfrmQueryPrice::done(int r)
{
    // Figures from an earlier choice must not survive a cancel, as callers take an empty FstrPrice
    // for no choice.
    if (r != QDialog::Accepted) {
        FstrPrice.clear();
        FJK.clear();
        FJKPrice.clear();
    }
    dm->dsQryQueryPrice.Close();
    TfrmBase::done(r);
}
