/*
 * Gives purchase returns the same payment field handling as purchase receipts.
 */
#include "purchasing/CKTHPosting.h"
#include "purchasing/CKJHPosting.h"

void PurchaseReturnPosting::prepareSave(BillData &data) { prepareTradeSave(data); }
