#pragma once

#include "database.h"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace tillwise {

// Members are written in the order they are set, which keeps answers readable in logs and diffs.
using Json = nlohmann::ordered_json;

/// A refusal with a defined HTTP status; the HTTP layer turns it into a JSON error object.
class ApiError : public std::runtime_error
{
public:
    ApiError(int status, std::string code, const std::string &message)
        : std::runtime_error(message), m_status(status), m_code(std::move(code))
    {}
    [[nodiscard]] int status() const { return m_status; }
    [[nodiscard]] const std::string &code() const { return m_code; }

private:
    int m_status;
    std::string m_code;
};

/// The tills count on exactly this many records per page.
constexpr int kPageSize = 20;
/// One line of an order may not grow beyond this; it guards the sums against absurd input.
constexpr std::int64_t kMaxQuantity = 9999;
constexpr std::int64_t kMaxLinesPerOrder = 500;

struct PageResult
{
    Json items = Json::array();
    std::int64_t total = 0;
};

struct CategoryInput
{
    std::string name;
    std::string status;
    std::string description;
};

struct ProductInput
{
    std::optional<std::int64_t> configId; // sent with an update, checked against the product
    std::string name;
    std::int64_t pricePaise = 0;
    std::string sku;
    std::int64_t categoryId = 0;
    std::string description;
    std::string hsnCode;
    std::int64_t unitId = 0; // 0: no unit
    std::string barcode;
    std::optional<std::int64_t> igst, cgst, sgst; // hundredths of a percent; kept when absent
};

/// Who asks for a change, and the manager's approval the request carries, if any.
struct Actor
{
    std::int64_t userId = 0;
    bool manager = true;
    std::string approvalDigest; // empty: none sent
    std::int64_t now = 0;       // the server's clock: dates documents, ends approvals
};

/// One part of the payment. Cash may be handed over beyond its part: the rest is change.
struct Tender
{
    std::string type; // cash, card or upi
    std::int64_t amount = 0;
    std::int64_t tendered = 0; // cash only; the amount itself when not sent
    std::string ref;           // card slip or UPI reference
};

struct BillInput
{
    std::string saleNo;
    double subtotal = 0;
    double taxAmount = 0;
    double total = 0;
    double discountTotal = 0;
    double discountPercent = 0;
    std::string pay;
    // A business buyer's facts for the invoice; all optional. The GSTIN must be valid.
    std::string buyerGstin;
    std::string buyerName;
    std::string buyerAddress;
    /// Empty: the whole total in the one pay type, as older tills send it.
    std::vector<Tender> tenders;
    /// A discount in paise that replaces subtotal × percent; at most the subtotal.
    std::optional<std::int64_t> discountAmount;
    /// The till that bills, when the till keeps shifts: the bill is filed under its open shift.
    std::string till;
};

struct ReturnLine
{
    std::int64_t serviceId = 0;
    std::int64_t quantity = 0;
};

struct ReturnInput
{
    std::string saleNo;
    std::vector<ReturnLine> lines;
    std::string reason;
    std::string refund; // cash, card or upi
    std::string till;   // as on a bill
};

struct User
{
    std::int64_t id = 0;
    std::string username;
    std::string contact;
    std::string email;
    std::string profilePic;
    std::string role; // cashier or manager
};

/// How long a manager's approval may wait for the one request it lets through.
inline constexpr std::int64_t kApprovalSeconds = 120;

inline bool isRole(const std::string &role)
{
    return role == "cashier" || role == "manager";
}

/// The next number of a series ("sale": sale numbers, "product_config": product ids), taken in
/// the writing transaction. The counter row stays locked until the transaction ends and a failed
/// transaction gives the number back, so the series has neither gaps nor repeats however many
/// servers count.
std::int64_t nextNumber(Database &db, const char *series);

// --- cashiers and sign-in ---------------------------------------------------------------------

struct Cashier
{
    std::string contact;
    std::string name;
    bool disabled = false;
    std::string createdAt;
    std::int64_t signedInTills = 0;
    std::string role;
};

/// The sign-in answer and its status: success (200) or a refusal naming "password" or "msg".
/// `outcome` says in a few words what happened, for the log.
struct SignIn
{
    int status = 0;
    Json body;
    bool ok = false;
    std::string outcome;
};

bool hasUsers(Database &db);
/// Throws ApiError for a password outside the rule or a contact already taken.
std::int64_t createUser(Database &db, const std::string &username, const std::string &contact,
                        const std::string &email, const std::string &password,
                        const std::string &role = "manager");
/// Both end every auth key of the cashier. Throw ApiError for an unknown contact.
void setPassword(Database &db, const std::string &contact, const std::string &password);
void disableUser(Database &db, const std::string &contact);
/// Takes effect at the account's next request: the role is read with its auth key.
void setRole(Database &db, const std::string &contact, const std::string &role);
std::vector<Cashier> listUsers(Database &db);
SignIn login(Database &db, const std::string &username, const std::string &password);
std::optional<User> userForToken(Database &db, const std::string &token);

/// A manager's approval of one action ("discount" or "return") for the cashier `cashierId`.
/// `wrongCredentials`: the contact or password was wrong, which counts as a failed sign-in.
struct Approval
{
    bool ok = false;
    bool wrongCredentials = false;
    std::string token; // given out once; only its digest is kept
    std::string outcome;
};
Approval approve(Database &db, const std::string &contact, const std::string &password,
                 const std::string &action, std::int64_t cashierId, std::int64_t now);

/// Spends the approval the request carries, in the change's own transaction: should the change
/// fail, the approval is still good. True when there was one for this cashier and action.
bool spendApproval(Database &db, const Actor &actor, const char *action);

// --- catalogue --------------------------------------------------------------------------------

PageResult listCategories(Database &db, std::int64_t page);
Json createCategory(Database &db, const CategoryInput &input);
Json updateCategory(Database &db, std::int64_t id, const CategoryInput &input);
void deleteCategory(Database &db, std::int64_t id);

PageResult listProducts(Database &db, std::int64_t page);
Json createProduct(Database &db, const ProductInput &input);
Json updateProduct(Database &db, std::int64_t productId, const ProductInput &input);
void deleteProduct(Database &db, std::int64_t configId);

Json listUnits(Database &db);
std::int64_t createUnit(Database &db, const std::string &shortForm, const std::string &label);
Json posCatalogue(Database &db);
Json itemsOfCategory(Database &db, std::int64_t categoryId);
Json searchItems(Database &db, const std::string &text);

// --- orders -----------------------------------------------------------------------------------

enum class LineChange
{
    Add,
    Decrease,
    Remove,
};

/// With a till named, that till must have an open shift (409 "no_open_shift").
Json createOrder(Database &db, const std::string &contact, const std::string &name,
                 std::optional<std::int64_t> userId, const std::string &till = {});
/// `itemId` is a product's config id; a line's service id is the same number.
Json changeLine(Database &db, const std::string &saleNo, std::int64_t itemId, LineChange change);
Json addLineByBarcode(Database &db, const std::string &saleNo, const std::string &barcode);
/// Bills a draft and issues its invoice in the same transaction; `now` dates the invoice.
/// A cashier (not a manager) needs an approval for a discount above the shop's limit; throws
/// ApiError 403 "forbidden" without one.
Json generateBill(Database &db, const BillInput &input, const Actor &actor);
/// The invoice of a billed order exactly as it was issued (JSON text). Throws ApiError 404 for
/// an unknown order, 409 "not_invoiced" for one that has none.
std::string invoiceDocument(Database &db, const std::string &saleNo);
/// The cancelled draft is counted in the day's reports, under the till's open shift if it has one.
Json cancelOrder(Database &db, const std::string &saleNo, const Actor &actor = {},
                 const std::string &till = {});
/// Takes goods of an invoiced sale back and issues a credit note in the same transaction; answers
/// the credit note's document (JSON text). A cashier needs an approval.
std::string returnGoods(Database &db, const ReturnInput &input, const Actor &actor);
/// The credit notes of a sale, oldest first, as a JSON array of their documents.
std::string creditNotesOf(Database &db, const std::string &saleNo);
std::string creditNoteDocument(Database &db, const std::string &number);
Json customerSuggestions(Database &db, const std::string &text);
PageResult listOrders(Database &db, std::int64_t page);

} // namespace tillwise
