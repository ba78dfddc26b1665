#pragma once
#include "core/bill/BillPosting.h"

// Material issue and return: goods move between two warehouses of the header, quantities
// only; no cost is read or written. The return is the issue reversed: the warehouse that
// gains stock at audit is its CKid, the issue's is inCKID.
class MaterialPosting : public BillPosting {
public:
    enum Direction {
        Issue,    // out of CKid, into inCKID
        Return,   // into CKid, out of outCKID
    };
    MaterialPosting(const BillDef &def, db::Connection &c, Direction d);

    // The two quantity-only legs of a direction, in the order a line posts them.
    static std::vector<StockLeg> legs(Direction d);
    static QString incompleteText() { return QStringLiteral("表格中的货品资料填写不完整。"); }

protected:
    // Warehouses and department must be listed ones, every line complete with numbers; the
    // totals are the sums of the lines.
    void prepareSave(BillData &data) override;

private:
    Direction m_dir;
};

class MaterialIssuePosting : public MaterialPosting {
public:
    MaterialIssuePosting(const BillDef &def, db::Connection &c) : MaterialPosting(def, c, Issue) {}
};

class MaterialReturnPosting : public MaterialPosting {
public:
    MaterialReturnPosting(const BillDef &def, db::Connection &c) : MaterialPosting(def, c, Return) {}
};
