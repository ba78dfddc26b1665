/*
 * Dispatches each selection call to a function registered at run time, so callers need no link to
 * the dialogs themselves. The setters and the select functions share one process-wide registry: a
 * setter replaces what its slot held, and a select call forwards its arguments and result
 * unchanged. The registry takes no lock, so registration and calls need a common thread or outside
 * ordering.
 */
#include "core/forms/Pickers.h"

namespace Pickers {
namespace {
struct Registry {
    GoodsFn goods;
    PartnerFn partner;
    EmployeeFn employee;
    FeeFn fee;
    OrderLinesFn orderLines;
    PriceFn price;
    LookupFn lookup;
};
// Built on first use, so a setter called during static initialisation already finds it.
Registry &registry()
{
    static Registry r;
    return r;
}
} // namespace

void setGoodsPicker(GoodsFn fn) { registry().goods = std::move(fn); }
void setPartnerPicker(PartnerFn fn) { registry().partner = std::move(fn); }
void setEmployeePicker(EmployeeFn fn) { registry().employee = std::move(fn); }
void setFeePicker(FeeFn fn) { registry().fee = std::move(fn); }
void setOrderLinesPicker(OrderLinesFn fn) { registry().orderLines = std::move(fn); }
void setPricePicker(PriceFn fn) { registry().price = std::move(fn); }
void setLookupPicker(LookupFn fn) { registry().lookup = std::move(fn); }
void clear() { registry() = Registry{}; }

std::optional<QString> selectGoods(const GoodsRequest &request, QWidget *parent)
{
    // An empty std::function would throw when called, so the slot is tested first. The caller
    // cannot tell an unregistered picker from a cancelled one.
    return registry().goods ? registry().goods(request, parent) : std::nullopt;
}
std::optional<Partner> selectPartner(QWidget *parent)
{
    return registry().partner ? registry().partner(parent) : std::nullopt;
}
std::optional<QString> selectEmployee(QWidget *parent)
{
    return registry().employee ? registry().employee(parent) : std::nullopt;
}
std::optional<QString> selectFee(QWidget *parent)
{
    return registry().fee ? registry().fee(parent) : std::nullopt;
}
std::optional<OrderChoice> selectOrderLines(int billFlag, QWidget *parent)
{
    return registry().orderLines ? registry().orderLines(billFlag, parent) : std::nullopt;
}
std::optional<PriceChoice> selectPrice(const PriceRequest &request, QWidget *parent)
{
    return registry().price ? registry().price(request, parent) : std::nullopt;
}

std::optional<QString> selectLookup(int kind, QWidget *parent)
{
    return registry().lookup ? registry().lookup(kind, parent) : std::nullopt;
}

} // namespace Pickers
