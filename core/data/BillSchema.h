#pragma once
#include "core/data/Schema.h"

// The columns every bill shares, declared once for the subsystems that own the bill tables.
// Calling again (or after a subsystem added its own columns) adds only what is missing.
namespace BillSchema {

// Header table: BillCode (unique), myBillCode, dDate, the handler's name column (none when
// empty), UnitCode, TheUnit, CKid, BillMoney, NotGetMoney, GetedMoney, IsSH (false), SHMan,
// OperMan, InputDate, LastDate.
Schema::Builder declareBillHeader(Schema::Catalog &c, const QString &table, const QString &handlerColumn);
// Line table "<table>_2": BillCode and the line number SH.
Schema::Builder declareBillLines(Schema::Catalog &c, const QString &table);

// Helpers for adding a subsystem's own columns without repeating one already declared.
bool hasColumn(const Schema::Table &t, const QString &name);
void addText(Schema::Builder &b, const QString &name, int length);
void addMoney(Schema::Builder &b, const QString &name);
void addInteger(Schema::Builder &b, const QString &name);
void addBool(Schema::Builder &b, const QString &name);   // false by default
void addReal(Schema::Builder &b, const QString &name);   // a floating figure, 0 by default
// The goods code column SpCode (text 50) with its index IX_<table>_SpCode: usage checks and
// code changes look rows up by it.
void addGoodsCode(Schema::Builder &b);

} // namespace BillSchema
