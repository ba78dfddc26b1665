#pragma once
#include <QString>
#include <vector>

// What an entry form on the stock line layout shows beside the frame's own, and what its
// header table holds beyond the columns every bill shares. A bill type on this layout fills
// one in its description; without a form or list page of its own it gets the generic ones.
struct StockForm {
    struct WarehouseBox {
        QString name;           // objectName ("cbbInStock")
        QString label;          // "入货仓库"
        QString column;         // header column of the warehouse ID ("CKid")
        QString nameColumn;     // header column of its copied name; empty: none
        QString noneText;       // the save's refusal without one
        bool takesDefault = false;   // a new bill starts with the warehouse of DefaultCK
    };
    // Empty captions are "新建", "编辑" and "浏览" before the bill's name.
    QString addCaption, editCaption, viewCaption;
    std::vector<WarehouseBox> warehouses;   // in the order the save checks them
    int goodsBox = 0;                       // the box whose warehouse the goods come from
    QString noWarehouseButton, noWarehouseEnter;
    QString sameWarehouses;                 // two boxes: refusal when both are one
    QString typeBox, typeLabel, noType;     // in/out type kept in InOutType; empty: none
    QString noteColumn;                     // edtNote "摘要说明"; empty: no such box
    QString remarkLabel = QStringLiteral("摘要说明");
    QString moneyLabel = QStringLiteral("单据金额");
    QString incompleteLines = QStringLiteral("表格中的货品资料填写不完整。");
    QString pickerKind = QStringLiteral("JH");   // the goods picker's BillType
    bool fillWithWarehouse = true;          // picked lines get the goods warehouse's id
    bool activeGoodsOnly = true;            // a typed code finds goods "启用" only
    QString barcodeKind;                    // the barcode fill's kind; empty: no barcode box
    bool stockQuestion = false;             // NoOutStock asks about lines above the goods warehouse's stock
    bool amounts = true;                    // quantity x price -> amount, totals boxes
    QString notSaved = QStringLiteral("单据尚未保存，不能执行审核操作。");
    // The in-form audit's failure: the text before the reason, as an error or a warning.
    QString auditFailed = QStringLiteral("提示：");
    bool auditFailedIsError = false;
    // The lines' quantity a plain floating figure (else four places, as the other figures).
    bool floatingQuantity = false;
};
