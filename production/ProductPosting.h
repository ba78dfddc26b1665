#pragma once
#include "core/bill/BillPosting.h"

// Assembly and disassembly: a product in the header and parts in the lines, each part in a
// warehouse of its own. One posting for both; the direction says which side enters stock at
// its cost and which leaves it by quantity. Audit: the guarded flag, the product, then the
// stored parts by SH; un-audit the reverse rules.
class ProductPosting : public BillPosting {
public:
    enum Direction {
        Assemble,      // product in at the bill's amount and price, parts out
        Disassemble,   // product out, each part in at its line's amount and price
    };
    ProductPosting(const BillDef &def, db::Connection &c, Direction d);

    // The stock legs of a direction, for the bill description.
    static std::vector<StockLeg> legs(Direction d);
    // The refusal of a bill whose lines or header are incomplete.
    static QString incompleteText(Direction d);

protected:
    // The warehouses named must be listed ones, the numbers numbers.
    void prepareSave(BillData &data) override;

private:
    Direction m_dir;
};

class AssemblyPosting : public ProductPosting {
public:
    AssemblyPosting(const BillDef &def, db::Connection &c) : ProductPosting(def, c, Assemble) {}
};

class DisassemblyPosting : public ProductPosting {
public:
    DisassemblyPosting(const BillDef &def, db::Connection &c) : ProductPosting(def, c, Disassemble) {}
};

// A bill of materials: a reference document, saved and deleted, never audited.
class BomPosting : private BillPosting {
public:
    BomPosting(const BillDef &def, db::Connection &c) : BillPosting(def, c) {}
    using BillPosting::load;
    using BillPosting::remove;
    using BillPosting::save;

protected:
    void prepareSave(BillData &data) override;
};
