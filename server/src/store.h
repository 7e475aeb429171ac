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
};

struct User
{
    std::int64_t id = 0;
    std::string username;
    std::string contact;
    std::string email;
    std::string profilePic;
};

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
                        const std::string &email, const std::string &password);
/// Both end every auth key of the cashier. Throw ApiError for an unknown contact.
void setPassword(Database &db, const std::string &contact, const std::string &password);
void disableUser(Database &db, const std::string &contact);
std::vector<Cashier> listUsers(Database &db);
SignIn login(Database &db, const std::string &username, const std::string &password);
std::optional<User> userForToken(Database &db, const std::string &token);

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

Json createOrder(Database &db, const std::string &contact, const std::string &name,
                 std::optional<std::int64_t> userId);
/// `itemId` is a product's config id; a line's service id is the same number.
Json changeLine(Database &db, const std::string &saleNo, std::int64_t itemId, LineChange change);
Json addLineByBarcode(Database &db, const std::string &saleNo, const std::string &barcode);
/// Bills a draft and issues its invoice in the same transaction; `now` dates the invoice.
Json generateBill(Database &db, const BillInput &input, std::int64_t now);
/// The invoice of a billed order exactly as it was issued (JSON text). Throws ApiError 404 for
/// an unknown order, 409 "not_invoiced" for one that has none.
std::string invoiceDocument(Database &db, const std::string &saleNo);
Json cancelOrder(Database &db, const std::string &saleNo);
Json customerSuggestions(Database &db, const std::string &text);
PageResult listOrders(Database &db, std::int64_t page);

} // namespace tillwise
