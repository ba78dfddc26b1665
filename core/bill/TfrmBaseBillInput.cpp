#include "core/bill/TfrmBaseBillInput.h"

TfrmBaseBillInput::TfrmBaseBillInput(QWidget *parent) : TfrmBaseInput(parent)
{
    // The lines grid moves column by column on Enter; the form must not move the focus.
    setEnterAsTab(false);
}

void TfrmBaseBillInput::InitGrid() {}
bool TfrmBaseBillInput::ShBill() { return false; }
bool TfrmBaseBillInput::AddToSave() { return false; }
bool TfrmBaseBillInput::EditToSave() { return false; }
void TfrmBaseBillInput::PrintBill() {}
void TfrmBaseBillInput::CanSave() {}
bool TfrmBaseBillInput::NewBill() { return false; }
void TfrmBaseBillInput::AddRecord() {}
void TfrmBaseBillInput::EditRecord(const QString &) {}
void TfrmBaseBillInput::ViewRecord(const QString &) {}
void TfrmBaseBillInput::FillSpToGrid(const QString &, const QString &, QTableView *, int) {}
