#pragma once
#include "production/MaterialPosting.h"
#include "tests/production/ProductionFixture.h"

// Warehouses 1-3 and 5, departments 1 "生产部" and 2 "车间" (under it), goods G and H.
class MaterialFixture : public ProductionFixture {
protected:
    void SetUp() override
    {
        ProductionFixture::SetUp();
        if (IsSkipped())
            return;
        con().exec(QStringLiteral("INSERT INTO ZlCKInfo (ID, CKName) VALUES (5, '仓库5')"));
        con().exec(QStringLiteral("INSERT INTO ZlEmployeeClass (MainID, ParentID, ClassName) VALUES (1, 0, '生产部')"));
        con().exec(QStringLiteral("INSERT INTO ZlEmployeeClass (MainID, ParentID, ClassName) VALUES (2, 1, '车间')"));
    }

    // A material bill from warehouse `from` into `to` with lines of (code, quantity, price);
    // the header columns by the direction.
    static BillData material(MaterialPosting::Direction d, int from, int to,
                             const std::vector<std::tuple<QString, double, double>> &lines, int depot = 1)
    {
        const bool issue = d == MaterialPosting::Issue;
        BillData b;
        b.header = {{"dDate", QDateTime(QDate(2024, 3, 15), QTime(0, 0))}, {"Man", QStringLiteral("张三")},
                    {issue ? "LRMan" : "TLMan", QStringLiteral("李四")}, {issue ? "CKid" : "outCKID", from},
                    {issue ? "inCKID" : "CKid", to}, {"DepotID", depot}};
        int sh = 1;
        for (const auto &[code, q, p] : lines)
            b.lines.push_back({{"SH", sh++}, {"SpCode", code}, {"SpName", QStringLiteral("货品") + code}, {"SpQty", q},
                               {"SpPrice", m(p).toVariant()}, {"SpMoney", m(q).mul(m(p)).toVariant()}});
        return b;
    }
};
