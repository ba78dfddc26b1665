#pragma once
#include <QString>

// Mode of an entry dialog or bill entry form (field FOpt).
enum TOpType { otAdd, otEdit, otView };

// Audit state shown on a bill list page; bsOver and bsNotOver are unused by the pages.
enum TBillState { bsComfir, bsCancel, bsAll, bsOver, bsNotOver };

// One item of a search-field box: the column searched and the caption shown.
struct TFieldObj {
    QString FEnName;
    QString FChName;
};

// Search state of a bill list page.
struct TSearchObj {
    QString FBeginDate;   // "yyyy-mm-dd"
    QString FEndDate;     // "yyyy-mm-dd"
    QString FFieldName;   // empty: no field search
    QString FFieldValue;
    bool FLike = false;   // true: pattern search
    TBillState FBs = bsAll;
};
