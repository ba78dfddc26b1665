/*
 * Adds a person and a department to the header of a stock bill and carries both between the
 * widgets and the header map. The person travels as plain text under the column named in m_person,
 * the department as the number in front of the ")" in the combo text. showHeader and headerValues
 * mirror each other: each lets the base handle its own fields first, then deals with these two.
 * peopleFilled and headerFilled test the same two fields and warn with the texts of m_person, so
 * one form serves bills with different wording.
 */
#include "production/TfrmMaterialBill.h"

#include "core/data/Tdm.h"
#include "core/forms/MsgBox.h"
#include "core/forms/Pickers.h"
#include "core/text/Common.h"

#include <QAction>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

TfrmMaterialBill::TfrmMaterialBill(const BillDef &def, const Traits &traits, const Person &person, QWidget *parent)
    : TfrmStockBillInput(def, traits, parent), m_person(person)
{
    // Just another name for the first warehouse box of the base, whose constructor must have made
    // one by now.
    cbbCK = warehouseBoxes.at(0);
    auto *g = qobject_cast<QGridLayout *>(pnlHeader->layout());
    edtLRMan = new QLineEdit(pnlHeader);
    edtLRMan->setObjectName(QStringLiteral("edtLRMan"));
    edtLRMan->setReadOnly(true);
    btnLRMan = new QToolButton(pnlHeader);
    btnLRMan->setObjectName(QStringLiteral("btnLRMan"));
    btnLRMan->setText(QStringLiteral("..."));
    auto *who = new QHBoxLayout;
    who->addWidget(edtLRMan, 1);
    who->addWidget(btnLRMan);
    connect(btnLRMan, &QToolButton::clicked, this, [this] { edtLRManRightButtonClick(); });
    editsTheBill({btnLRMan});

    cbbDepot = new DropDownCombo(pnlHeader);
    cbbDepot->setObjectName(QStringLiteral("cbbDepot"));
    listOnly(cbbDepot);
    // The list is fetched anew at each drop-down and the choice found again by its text. A
    // department that is gone gives index -1, which leaves none chosen.
    cbbDepot->onDropDown = [this] {
        const QString keep = cbbDepot->currentText();
        FillDepotInfo(cbbDepot);
        cbbDepot->setCurrentIndex(cbbDepot->findText(keep));
    };
    // Row 2 holds the warehouses, row 3 the barcode on its right.
    g->addWidget(new QLabel(person.label, pnlHeader), 3, 0);
    g->addLayout(who, 3, 1);
    g->addWidget(new QLabel(person.depotLabel, pnlHeader), 3, 2);
    g->addWidget(cbbDepot, 3, 3);

    mmAddSp->setText(QStringLiteral("增加信息"));
    resize(900, 580);
}

bool TfrmMaterialBill::NewBill()
{
    const bool ok = TfrmStockBillInput::NewBill();
    cbbDepot->clear();
    cbbDepot->setCurrentIndex(-1);
    edtLRMan->clear();
    return ok;
}

void TfrmMaterialBill::ViewRecord(const QString &ABillCode)
{
    btnLRMan->hide();
    TfrmStockBillInput::ViewRecord(ABillCode);
}

QVariantMap TfrmMaterialBill::headerValues() const
{
    QVariantMap h = TfrmStockBillInput::headerValues();
    h.insert(m_person.column, edtLRMan->text().trimmed());
    // Without a department the column gets a null, not the -1 that depotId uses for it.
    h.insert(QStringLiteral("DepotID"), depotId() >= 0 ? QVariant(depotId()) : QVariant());
    return h;
}

void TfrmMaterialBill::showHeader(const QVariantMap &header)
{
    TfrmStockBillInput::showHeader(header);
    QVariant person, depot;
    // QVariantMap looks keys up by exact case, so the keys are compared one by one here. A column
    // that is absent leaves its value null and its box empty.
    for (auto it = header.constBegin(); it != header.constEnd(); ++it) {
        if (it.key().compare(m_person.column, Qt::CaseInsensitive) == 0)
            person = it.value();
        else if (it.key().compare(QLatin1String("DepotID"), Qt::CaseInsensitive) == 0)
            depot = it.value();
    }
    edtLRMan->setText(person.toString().trimmed());
    const QString text = dm && !depot.isNull() ? dm->GetDepotInfo(depot.toInt()) : QString();
    cbbDepot->clear();
    // One entry is enough to show the stored department; the full list comes with the first
    // drop-down.
    if (!text.isEmpty())
        cbbDepot->addItem(text);
    cbbDepot->setCurrentIndex(text.isEmpty() ? -1 : 0);
}

void TfrmMaterialBill::edtLRManRightButtonClick()
{
    if (FOpt == otView)
        return;
    // No choice: no person.
    edtLRMan->setText(Pickers::selectEmployee(this).value_or(QString()).trimmed());
}

// "12)Workshop" gives 12. Empty text does not convert and gives -1, so an id of 0 still counts as
// chosen.
int TfrmMaterialBill::depotId() const
{
    bool ok = false;
    const int id = TextBefore(cbbDepot->currentText().trimmed(), QStringLiteral(")")).trimmed().toInt(&ok);
    return ok ? id : -1;
}

bool TfrmMaterialBill::peopleFilled()
{
    if (!edtLRMan->text().trimmed().isEmpty())
        return true;
    ShowWarning(m_person.none, QStringLiteral("系统警告"));
    return false;
}

bool TfrmMaterialBill::headerFilled()
{
    // The warning comes up only when the left side fails, with the combo passed along as the box
    // at fault.
    return depotId() >= 0 || refuseBox(m_person.noDepot, cbbDepot);
}
