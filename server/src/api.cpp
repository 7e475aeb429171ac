/*
 * Registers the HTTP routes of the till's API and turns each request into a call on the store,
 * shop or sign-in functions, answering in JSON. A matched route goes through the serve lambda,
 * which checks the bearer token, then reads the body, then runs the handler: directly for reads,
 * sign-in and approvals, and inside pool.change() for other changes, where applyChange() adds
 * replay by Idempotency-Key. Handlers build typed input with the small readers, which throw
 * ApiError on bad values, and serve maps exceptions to answers. Sign-in and approvals share one
 * attempt guard and one pair of password-check slots.
 */
#include "api.h"

#include "auth.h"
#include "clock.h"
#include "day.h"
#include "idempotency.h"
#include "money.h"
#include "shop.h"
#include "sign_in_guard.h"
#include "store.h"
#include "text.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <httplib.h>
#include <semaphore>

namespace tillwise {

namespace {

using httplib::Request;
using httplib::Response;

// Holds references to the request, response and connection, so it must not outlive the call it was
// built for. A signed-in change gets two of these: one to identify the caller and read the body,
// and a second around the write connection.
struct Context
{
    const Request &req;
    Response &res;
    Database &db;
    // Empty on sign-in, which runs without a caller. Routes registered with needsAuth reach their
    // handler only once this is set, which is why they use c.user without testing it.
    std::optional<User> user;
    std::string body; // read only once the caller is known
};

void sendJson(Response &res, int status, const Json &body)
{
    res.status = status;
    // Replace rather than throw on a stray invalid byte: an answer must always go out.
    res.set_content(body.dump(-1, ' ', false, Json::error_handler_t::replace),
                    "application/json; charset=utf-8");
}

Json errorObject(int status, const std::string &code, const std::string &message)
{
    // The HTTP status is repeated in the body, so a client that keeps only the JSON still knows
    // it.
    return Json{{"status", status}, {"error", code}, {"message", message}};
}

/// `withMsg`: the sign-in page shows "msg", so its refusals carry one.
void sendError(Response &res, const ApiError &e, bool withMsg = false)
{
    // HTTP asks a 401 answer to name the scheme the client should authenticate with.
    if (e.status() == 401)
        res.set_header("WWW-Authenticate", "Bearer");
    Json error = errorObject(e.status(), e.code(), e.what());
    if (withMsg)
        error["msg"] = e.what();
    sendJson(res, e.status(), error);
}

// For a request of the wrong shape: a missing member, a wrong JSON type, an id that is not digits.
// Because it does not return, callers can use the checked value right after the test without an
// else branch.
[[noreturn]] void badRequest(const std::string &message)
{
    throw ApiError(400, "bad_request", message);
}

// For a value of the right type that breaks a rule, such as a text that is too long or a status
// other than Active and Inactive.
[[noreturn]] void invalid(const std::string &message)
{
    throw ApiError(422, "invalid", message);
}

// --- request reading --------------------------------------------------------------------------

/// True when the request announces a body, whether by length or in chunks.
bool declaresBody(const Request &req)
{
    // A Transfer-Encoding header counts whatever it says, since a chunked body gives no length in
    // advance. A Content-Length of exactly "0" is the one length taken to mean that no body
    // follows.
    return req.has_header("Transfer-Encoding") ||
           (req.has_header("Content-Length") && req.get_header_value("Content-Length") != "0");
}

/// Reads the body through `reader`, refusing it (413) as soon as it is known to exceed `limit`:
/// by its declared length before a byte is read, or, for a chunked body, at the chunk that
/// crosses the limit.
std::string readBody(const Request &req, const httplib::ContentReader &reader, size_t limit)
{
    // Built once because two places throw it: the check of the declared length and the check after
    // reading.
    const ApiError tooLarge(413, "too_large", "the request body is too large");
    if (req.has_header("Content-Length")) {
        const std::string length = req.get_header_value("Content-Length");
        // Twelve digits at most keep std::stoull far from overflow. The digit test also matters
        // because std::stoull accepts a sign and would turn "-1" into a huge number.
        if (length.empty() || length.size() > 12 ||
            length.find_first_not_of("0123456789") != std::string::npos)
            throw ApiError(400, "bad_request", "the Content-Length header is not a number");
        // A body of exactly `limit` bytes is accepted, here and in the chunk test below.
        if (std::stoull(length) > limit)
            throw tooLarge;
    }
    std::string body;
    bool over = false;
    const bool complete = reader([&](const char *data, size_t size) {
        // The sum is tested before the chunk is appended, so the buffer never grows past the
        // limit. With a limit of 100 and 90 bytes held, a chunk of 10 is taken and one of 11 stops
        // the read.
        over = body.size() + size > limit;
        if (!over)
            body.append(data, size);
        // Returning false tells httplib to stop reading.
        return !over;
    });
    // Must come before the test of `complete`: stopping the reader also makes it report failure,
    // and the caller would then get a 400 for a body that was simply too large.
    if (over)
        throw tooLarge;
    if (!complete)
        throw ApiError(400, "bad_request", "the request body could not be read");
    return body;
}

Json parseBody(const Context &c)
{
    const std::string type = c.req.get_header_value("Content-Type");
    // A prefix test, so "application/json; charset=utf-8" passes too. A missing header reads as
    // empty text and is refused.
    if (type.rfind("application/json", 0) != 0)
        throw ApiError(415, "unsupported_media_type", "the body must be application/json");
    // With exceptions switched off the parser returns a discarded value on bad syntax, which
    // becomes a 400 here instead of an exception that serve would answer with 500.
    Json body = Json::parse(c.body, nullptr, false);
    if (body.is_discarded())
        badRequest("the body is not valid JSON");
    // The readers below look members up by name, so arrays, plain strings and numbers are turned
    // away before they get that far.
    if (!body.is_object())
        badRequest("the body must be a JSON object");
    return body;
}

bool hasControl(const std::string &s, bool allowNewlines)
{
    // The bytes are read as unsigned: where char is signed, the bytes of non-ASCII UTF-8
    // characters would be negative, fall below 0x20 and be refused as control characters.
    for (unsigned char c : s) {
        if (allowNewlines && (c == '\n' || c == '\r' || c == '\t'))
            continue;
        if (c < 0x20 || c == 0x7f)
            return true;
    }
    return false;
}

// Strips spaces and tabs only. Line breaks at either end stay and are left for hasControl() to
// judge. A text of nothing but blanks becomes empty.
std::string trimmed(const std::string &s)
{
    const auto first = s.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    const auto last = s.find_last_not_of(" \t");
    return s.substr(first, last - first + 1);
}

enum class Need
{
    Required,
    Optional,
};

// Callers fill this by position: {50, false, true} means at most 50 characters, a single line, and
// not blank. The length is counted after trimming.
struct TextRule
{
    size_t maxLength;
    bool multiLine = false;
    bool nonBlank = false;
};

// Gives the trimmed text of a member, or nullopt when an optional member is absent. JSON null
// counts as absent, so a client may send null instead of leaving the member out.
std::optional<std::string> text(const Json &body, const char *key, Need need, TextRule rule)
{
    const auto it = body.find(key);
    if (it == body.end() || it->is_null()) {
        if (need == Need::Required)
            badRequest(std::string("the member \"") + key + "\" is missing");
        return std::nullopt;
    }
    if (!it->is_string())
        badRequest(std::string("the member \"") + key + "\" must be a string");
    // Trimming comes first, so surrounding blanks count neither toward the length nor as content:
    // "  Inactive  " passes a limit of 10, and "   " fails a nonBlank rule.
    std::string value = trimmed(it->get<std::string>());
    if (codePoints(value) > rule.maxLength)
        invalid(std::string("\"") + key + "\" is longer than " + std::to_string(rule.maxLength) +
                " characters");
    if (hasControl(value, rule.multiLine))
        invalid(std::string("\"") + key + "\" holds control characters");
    // Need::Required only asks that the member be present. Without nonBlank, a required member may
    // still be an empty string, as with "customer_name" or "sku".
    if (rule.nonBlank && value.empty())
        invalid(std::string("\"") + key + "\" must not be empty");
    return value;
}

/// An optional string taken as sent but for surrounding blanks, for a value whose own check
/// gives the one refusal of anything wrong with it (a GSTIN: invalid_gstin, length included).
std::string rawText(const Json &body, const char *key)
{
    const auto it = body.find(key);
    if (it == body.end() || it->is_null())
        return {};
    if (!it->is_string())
        badRequest(std::string("the member \"") + key + "\" must be a string");
    return trimmed(it->get<std::string>());
}

std::string requiredText(const Json &body, const char *key, TextRule rule)
{
    // The dereference holds because text() never returns nullopt for Need::Required; it throws
    // instead.
    return *text(body, key, Need::Required, rule);
}

// Takes JSON numbers only, so "12.50" sent as text is refused. moneyText() is its opposite and
// takes text only.
double number(const Json &body, const char *key)
{
    const auto it = body.find(key);
    if (it == body.end() || it->is_null())
        badRequest(std::string("the member \"") + key + "\" is missing");
    if (!it->is_number())
        badRequest(std::string("the member \"") + key + "\" must be a number");
    const double value = it->get<double>();
    if (!std::isfinite(value))
        invalid(std::string("\"") + key + "\" must be finite");
    return value;
}

/// Ids arrive as decimal text (in paths and in bodies); anything else is refused, never guessed.
std::int64_t parseId(const std::string &digits, const std::string &what, bool allowZero = false)
{
    // Fifteen digits always fit in 64 bits, so std::stoll cannot overflow. Signs, blanks and
    // decimal points fail the digit test, while leading zeros pass: "007" is read as 7.
    if (digits.empty() || digits.size() > 15 ||
        digits.find_first_not_of("0123456789") != std::string::npos)
        badRequest(what + " must be a decimal number");
    const std::int64_t value = std::stoll(digits);
    // Zero is let through for product units, and for wholeNumber(), which applies its own range
    // afterwards.
    if (value == 0 && !allowZero)
        badRequest(what + " must be a positive number");
    return value;
}

std::int64_t pageOf(const Request &req)
{
    if (!req.has_param("page"))
        return 1;
    // An absent parameter means the first page, but one that is present and empty is an error. The
    // cap of nine digits keeps the conversion in range, and "0" passes the digit test only to be
    // refused by the test below it.
    const std::string page = req.get_param_value("page");
    if (page.empty() || page.size() > 9 ||
        page.find_first_not_of("0123456789") != std::string::npos)
        badRequest("\"page\" must be a positive number");
    const std::int64_t value = std::stoll(page);
    if (value < 1)
        badRequest("\"page\" must be a positive number");
    return value;
}

/// The text of the last path segment as the till sent it. httplib has already decoded the path,
/// which would turn an encoded "/" in a search text into a separator, so this reads the raw
/// target instead and decodes the one segment itself.
std::string lastSegment(const Request &req, size_t maxLength)
{
    // The query is cut off first, because a slash inside it would otherwise be taken for the last
    // separator. Without a "?" the search gives npos and the whole target is kept. For example,
    // ".../search/a%2Fb?x=1/2" leaves "a%2Fb" as the last segment, which decodes to "a/b".
    std::string raw = req.target.substr(0, req.target.find('?'));
    raw = raw.substr(raw.find_last_of('/') + 1);
    std::string decoded;
    if (!decodeSegment(raw, decoded))
        badRequest("the path holds a malformed percent escape");
    // Length and control characters are checked on the decoded text, so "%0A" is caught as a line
    // break. A target that ends in "/" ends up here as an empty text.
    if (decoded.empty())
        badRequest("the search text is empty");
    if (codePoints(decoded) > maxLength)
        invalid("the search text is longer than " + std::to_string(maxLength) + " characters");
    if (hasControl(decoded, false))
        invalid("the search text holds control characters");
    return decoded;
}

void sendPage(Response &res, const PageResult &page)
{
    res.set_header("x-pagination-total-count", std::to_string(page.total));
    // Division rounded up: with a page size of 20, 41 items give (41 + 19) / 20 = 3 pages, 40 give
    // 2, and none give 0.
    res.set_header("x-pagination-page-count",
                   std::to_string((page.total + kPageSize - 1) / kPageSize));
    res.set_header("x-pagination-per-page", std::to_string(kPageSize));
    sendJson(res, 200, page.items);
}

/// A change sent with an Idempotency-Key by a signed-in cashier; nothing for reads, sign-in and
/// requests without the header.
std::optional<IdempotentRequest> idempotentRequest(const Context &c)
{
    const Request &req = c.req;
    if (!c.user || req.method == "GET" || !req.has_header("Idempotency-Key"))
        return std::nullopt;
    IdempotentRequest keyed;
    keyed.userId = c.user->id;
    keyed.key = req.get_header_value("Idempotency-Key");
    // A malformed key is refused instead of ignored, since ignoring it would run the change
    // without the repeat protection the caller asked for.
    if (!isValidIdempotencyKey(keyed.key))
        badRequest("the Idempotency-Key header must be 1 to 255 printable characters");
    // Ties the key to the whole request: method, target with its query, and body. The same key
    // with a different body gives a different digest. Neither method nor target can hold a line
    // break, so the separators keep the three parts apart.
    keyed.digest = sha256Hex(req.method + '\n' + req.target + '\n' + c.body);
    return keyed;
}

/// Runs a change. With an Idempotency-Key its answer is looked up and stored in the same
/// transaction as the change itself: a repeat finds the first attempt's answer, never a half.
void applyChange(Context &c, const std::function<void(Context &)> &handler)
{
    const auto keyed = idempotentRequest(c);
    if (!keyed) {
        handler(c);
        return;
    }
    // Taken once, so the key is claimed and its answer stored under the same time.
    const std::int64_t now = unixSeconds();
    // The key is taken before the handler runs. When an answer is already stored, it goes out as
    // it was and the handler is not run at all.
    if (const auto stored = takeKey(c.db, *keyed, now)) {
        c.res.status = stored->status;
        c.res.set_content(stored->body, "application/json; charset=utf-8");
        return;
    }
    // Other refusals are answers too: a request that got a 422 gets the same 422 when repeated,
    // without running the handler again. Only ApiError is caught, so a database error leaves this
    // function with no answer stored.
    try {
        handler(c);
    } catch (const ApiError &e) {
        // A refusal for want of rights is not the key's answer: the same request may come again
        // with a manager's approval. Rethrown, it undoes the key as well.
        if (e.status() == 403)
            throw;
        sendError(c.res, e);
    }
    // The answer is read back from the response, so a handler must have written its status and
    // body there by now. Headers are not stored, and a replay sets only the content type.
    storeAnswer(c.db, *keyed, {c.res.status, c.res.body}, now);
}

std::string bearerToken(const Request &req)
{
    const std::string header = req.get_header_value("Authorization");
    static constexpr std::string_view scheme = "bearer ";
    // A header no longer than the scheme holds no token, and the test also keeps the indexing in
    // the loop within bounds.
    if (header.size() <= scheme.size())
        return {};
    for (size_t i = 0; i < scheme.size(); ++i) {
        // HTTP scheme names ignore case, so each character is lowered and compared with the
        // lower-case literal: "BEARER abc" gives "abc". Another scheme, such as Basic, gives an
        // empty token, which serve answers with 401.
        if (std::tolower(static_cast<unsigned char>(header[i])) != scheme[i])
            return {};
    }
    return trimmed(header.substr(scheme.size()));
}

// --- bodies of the catalogue routes -----------------------------------------------------------

CategoryInput categoryInput(const Json &body)
{
    CategoryInput in;
    in.name = requiredText(body, "categoryname", {50, false, true});
    in.status = requiredText(body, "status", {10});
    if (in.status != "Active" && in.status != "Inactive")
        invalid("\"status\" must be Active or Inactive");
    // An absent description and an empty one look the same from here on.
    in.description = text(body, "description", Need::Optional, {1000, true}).value_or("");
    return in;
}

std::optional<std::int64_t> rateOf(const Json &body, const char *key)
{
    // Six characters leave room for "100.00".
    const auto value = text(body, key, Need::Optional, {6});
    if (!value)
        return std::nullopt;
    const auto rate = parseRate(*value);
    if (!rate)
        invalid(std::string("\"") + key + "\" must be a percentage between 0 and 100");
    return rate;
}

ProductInput productInput(const Json &body, bool update)
{
    ProductInput in;
    // The config id is read only for an update. On creation the member is ignored even when the
    // client sends it.
    if (update) {
        if (const auto config = text(body, "configproductid", Need::Optional, {16}))
            in.configId = parseId(*config, "\"configproductid\"");
    }
    in.name = requiredText(body, "name", {100, false, true});
    // parseMoney() yields paise, so "12.50" becomes 1250. The empty result is tested before the
    // value is compared, and zero is refused along with amounts that cannot be parsed.
    const auto price = parseMoney(requiredText(body, "price", {12}));
    if (!price || *price <= 0)
        invalid("\"price\" must be a positive amount with at most two decimals");
    in.pricePaise = *price;
    in.sku = requiredText(body, "sku", {20});
    in.categoryId = parseId(requiredText(body, "category", {16}), "\"category\"");
    in.description = text(body, "description", Need::Optional, {1000, true}).value_or("");
    in.hsnCode = text(body, "product_hsncode", Need::Optional, {8}).value_or("");
    // Digits and dots pass in any arrangement, and an absent code passes as empty text.
    if (in.hsnCode.find_first_not_of("0123456789.") != std::string::npos)
        invalid("\"product_hsncode\" must be numeric");
    // Unlike the category id, a unit id of 0 is accepted.
    in.unitId = parseId(requiredText(body, "product_unit", {16}), "\"product_unit\"", true);
    in.barcode = text(body, "barcode", Need::Optional, {32}).value_or("");
    // text() has already trimmed the ends, so this catches blanks inside the code.
    if (in.barcode.find_first_of(" \t") != std::string::npos)
        invalid("\"barcode\" must not contain spaces");
    in.igst = rateOf(body, "product_igst");
    in.cgst = rateOf(body, "product_cgst");
    in.sgst = rateOf(body, "product_sgst");
    return in;
}

// The key is a parameter because the routes spell it differently: the line routes send "saleNo",
// while billing, cancelling and returns send "saleno".
std::string saleNumber(const Json &body, const char *key)
{
    return requiredText(body, key, {32, false, true});
}

// Only for routes that need sign-in, as it reads c.user unchecked. Handlers call it before
// parsing, so a cashier gets the 403 whatever the body holds. That status also makes applyChange()
// give the key back instead of storing the refusal.
void requireManager(const Context &c, const char *what)
{
    if (c.user->role != "manager")
        throw ApiError(403, "forbidden", std::string("only a manager can ") + what);
}

/// The signed-in cashier as a change sees them, with the approval the request carries.
Actor actorOf(const Context &c, std::int64_t now)
{
    Actor actor;
    actor.userId = c.user->id;
    actor.manager = c.user->role == "manager";
    // Only the digest is ever looked for, as with auth keys.
    if (const std::string token = trimmed(c.req.get_header_value("X-Approval")); !token.empty())
        actor.approvalDigest = tokenDigest(token);
    actor.now = now;
    return actor;
}

/// An amount sent as decimal text ("12.50"); nothing else is taken for one.
std::int64_t moneyText(const Json &value, const std::string &what)
{
    // JSON numbers are refused because a binary floating-point value cannot hold most decimal
    // fractions exactly. Sign and range are not checked here, so a caller that needs limits must
    // test the result.
    if (!value.is_string())
        badRequest(what + " must be an amount as text, such as \"12.50\"");
    const auto paise = parseMoney(value.get<std::string>());
    if (!paise)
        badRequest(what + " must be an amount with at most two decimals, such as \"12.50\"");
    return *paise;
}

std::vector<Tender> tendersOf(const Json &body)
{
    std::vector<Tender> out;
    const auto it = body.find("tenders");
    // Leaving the member out gives an empty list, but a list sent empty is refused: a client that
    // names tenders has to give at least one.
    if (it == body.end() || it->is_null())
        return out;
    if (!it->is_array() || it->empty() || it->size() > 10)
        badRequest("\"tenders\" must be a list of 1 to 10 tenders");
    for (const Json &t : *it) {
        if (!t.is_object())
            badRequest("each tender must be an object");
        Tender tender;
        tender.type = requiredText(t, "type", {10});
        if (tender.type != "cash" && tender.type != "card" && tender.type != "upi")
            invalid("a tender's \"type\" must be cash, card or upi");
        // Absence is tested first because operator[] on a const Json object must not be used with
        // a missing key. The null put in its place is then refused by moneyText() with a message
        // that names the member.
        tender.amount =
            moneyText(t.contains("amount") ? t["amount"] : Json(), "a tender's \"amount\"");
        if (tender.amount <= 0)
            invalid("a tender's \"amount\" must be more than zero");
        // Without "tendered" the customer is taken to have handed over exactly the amount. A cash
        // tender with amount "180.00" and tendered "200.00" holds 18000 and 20000 paise.
        tender.tendered = tender.amount;
        if (t.contains("tendered") && !t["tendered"].is_null()) {
            if (tender.type != "cash")
                badRequest("only a cash tender has \"tendered\"");
            tender.tendered = moneyText(t["tendered"], "a tender's \"tendered\"");
        }
        tender.ref = text(t, "ref", Need::Optional, {64}).value_or("");
        out.push_back(std::move(tender));
    }
    return out;
}

/// A whole number of the given range, sent as a JSON integer or as digits.
std::int64_t wholeNumber(const Json &object, const char *key, std::int64_t max)
{
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        badRequest(std::string("the member \"") + key + "\" is missing");
    std::int64_t value = 0;
    // A JSON 2.0 counts as a float and is refused, while 2 and "2" both give 2. An unsigned number
    // too large for 64 signed bits turns negative in the conversion, and the range test below then
    // refuses it.
    if (it->is_number_integer())
        value = it->get<std::int64_t>();
    else if (it->is_string())
        value = parseId(it->get<std::string>(), std::string("\"") + key + "\"", true);
    else
        badRequest(std::string("the member \"") + key + "\" must be a whole number");
    if (value < 1 || value > max)
        badRequest(std::string("\"") + key + "\" must lie between 1 and " + std::to_string(max));
    return value;
}

// Reads all of a return except its till, which the route fills in afterwards. The text of "refund"
// is only bounded in length here, not compared with known kinds.
ReturnInput returnInput(const Json &body)
{
    ReturnInput in;
    in.saleNo = saleNumber(body, "saleno");
    const auto lines = body.find("lines");
    if (lines == body.end() || !lines->is_array() || lines->empty() ||
        lines->size() > static_cast<size_t>(kMaxLinesPerOrder))
        badRequest("\"lines\" must be a list of the lines to take back");
    for (const Json &l : *lines) {
        if (!l.is_object())
            badRequest("each line to take back must be an object");
        // The upper bound on the id is the largest number of 15 digits, the same reach parseId()
        // has for ids sent as text.
        ReturnLine line{wholeNumber(l, "service_id", 999'999'999'999'999),
                        wholeNumber(l, "qty", kMaxQuantity)};
        // Each line is compared with those before it, after conversion, so 7 and "7" count as the
        // same item. The cap on the number of lines keeps this nested loop short.
        for (const ReturnLine &seen : in.lines) {
            if (seen.serviceId == line.serviceId)
                badRequest("\"lines\" names item " + std::to_string(line.serviceId) + " twice");
        }
        in.lines.push_back(line);
    }
    in.reason = text(body, "reason", Need::Optional, {200, true}).value_or("");
    in.refund = requiredText(body, "refund", {10});
    return in;
}

/// A query parameter that names a document: present, not empty, printable, of bounded length.
std::string documentParam(const Request &req, const char *name)
{
    if (!req.has_param(name))
        badRequest(std::string("the query parameter \"") + name + "\" is missing");
    const std::string value = req.get_param_value(name);
    // Query values are not trimmed, unlike texts from a body, so a blank at either end stays part
    // of the number that is looked up.
    if (value.empty() || codePoints(value) > 32 || hasControl(value, false))
        badRequest(std::string("\"") + name + "\" must be a document's number");
    return value;
}

/// A till's id as the till made it (settings; a UUID, say): printable, 1 to 64 characters.
std::string tillId(const std::string &value)
{
    // Surrounding blanks are refused, not trimmed away, so a till id has one spelling whether it
    // comes from a body or from the query of the current-shift route.
    if (value.empty() || codePoints(value) > 64 || hasControl(value, false) ||
        trimmed(value) != value)
        badRequest("\"till\" must be the till's id: 1 to 64 printable characters");
    return value;
}

/// The optional "till" of a sale's body; empty when a till without shifts leaves it out.
std::string tillOf(const Json &body)
{
    const auto it = body.find("till");
    // Only a missing or null member gives an empty result. An empty string that was actually sent
    // goes on to tillId() and is refused there, so requiredTill() can take empty to mean missing.
    if (it == body.end() || it->is_null())
        return {};
    if (!it->is_string())
        badRequest("the member \"till\" must be a string");
    return tillId(it->get<std::string>());
}

std::string requiredTill(const Json &body)
{
    const std::string till = tillOf(body);
    if (till.empty())
        badRequest("the member \"till\" is missing");
    return till;
}

/// An amount of the drawer: decimal text, zero or more, within reason.
std::int64_t drawerAmount(const Json &body, const char *key, bool allowZero)
{
    const auto it = body.find(key);
    if (it == body.end() || it->is_null())
        badRequest(std::string("the member \"") + key + "\" is missing");
    const std::int64_t paise = moneyText(*it, std::string("\"") + key + "\"");
    // The smallest amount is 0 or 1 paisa depending on allowZero: "0.00" is a valid opening float
    // but not a valid cash movement.
    if (paise < (allowZero ? 0 : 1) || paise > kMaxDrawerPaise)
        invalid(std::string("\"") + key + "\" must be " + (allowZero ? "zero or more" : "more than zero") +
                " and at most " + formatMoney(kMaxDrawerPaise));
    return paise;
}

/// The count of the drawer: so many notes of each face value, and the coins as one amount.
CashCount cashCount(const Json &body)
{
    static constexpr std::pair<const char *, std::int64_t> kNotes[] = {
        {"2000", 2000}, {"500", 500}, {"200", 200}, {"100", 100},
        {"50", 50},     {"20", 20},   {"10", 10}};
    const auto it = body.find("counted");
    if (it == body.end() || !it->is_object())
        badRequest("\"counted\" must be an object of notes by face value and \"coins\"");
    CashCount out;
    out.detail = Json::object();
    // Runs before anything is added up, so a misspelt face value is reported instead of silently
    // counting as no notes.
    for (auto member = it->begin(); member != it->end(); ++member) {
        const std::string &key = member.key();
        if (key != "coins" && std::none_of(std::begin(kNotes), std::end(kNotes),
                                           [&](const auto &n) { return key == n.first; }))
            badRequest("\"counted\" has no face value \"" + printable(key) +
                       "\"; it takes 2000, 500, 200, 100, 50, 20, 10 and coins");
    }
    // Walks the table and not the request, so the detail lists every face value, with 0 for those
    // the cashier left out.
    for (const auto &[key, face] : kNotes) {
        std::int64_t n = 0;
        if (const auto v = it->find(key); v != it->end() && !v->is_null()) {
            // The negative test also catches an unsigned number too large for 64 signed bits,
            // which turns negative when converted.
            if (!v->is_number_integer() || v->get<std::int64_t>() < 0 ||
                v->get<std::int64_t>() > 1'000'000)
                badRequest(std::string("\"counted\" must give a whole number of ") + key +
                           " notes, 0 to 1000000");
            n = v->get<std::int64_t>();
        }
        out.detail[key] = n;
        // Faces are whole rupees and the total is in paise: 3 notes of 500 add 3 * 500 * 100 =
        // 150000. Even a million of each note comes to about 2.9 * 10^11, so the sum cannot
        // overflow before the limit is tested.
        out.totalPaise += n * face * 100;
    }
    std::int64_t coins = 0;
    if (const auto v = it->find("coins"); v != it->end() && !v->is_null())
        coins = moneyText(*v, "\"coins\"");
    if (coins < 0 || coins > kMaxDrawerPaise)
        invalid("\"coins\" must be zero or more");
    // Notes are stored in the detail as counts, but coins as a formatted amount, since they are
    // given by value and not by number.
    out.detail["coins"] = formatMoney(coins);
    out.totalPaise += coins;
    if (out.totalPaise > kMaxDrawerPaise)
        invalid("the count comes to more than " + formatMoney(kMaxDrawerPaise));
    return out;
}

} // namespace

// Decodes percent escapes exactly once, so "%252F" becomes "%2F" and not "/". A "+" stays a plus
// sign, as it has no special meaning in a path. On failure `out` may hold the part decoded so far,
// so callers must look at the result first.
bool decodeSegment(const std::string &raw, std::string &out)
{
    out.clear();
    for (size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] != '%') {
            out += raw[i];
            continue;
        }
        // Two characters must follow the percent sign. In "ab%2" the sign is at index 2 of 4, and
        // 2 + 2 >= 4 refuses it; in "ab%2F" the size is 5 and decoding goes on.
        if (i + 2 >= raw.size())
            return false;
        const auto hex = [](char c) -> int {
            if (c >= '0' && c <= '9')
                return c - '0';
            if (c >= 'a' && c <= 'f')
                return c - 'a' + 10;
            if (c >= 'A' && c <= 'F')
                return c - 'A' + 10;
            return -1;
        };
        const int hi = hex(raw[i + 1]);
        const int lo = hex(raw[i + 2]);
        if (hi < 0 || lo < 0)
            return false;
        // For "%2F" this is 2 * 16 + 15 = 47, the code of "/". Values above 127 become single
        // bytes of a UTF-8 character, whose other bytes come from the escapes around it.
        out += static_cast<char>(hi * 16 + lo);
        // Skips the first digit and lands on the second; the loop's own increment then moves past
        // it.
        i += 2;
    }
    return true;
}

// The routes keep references to `pool` and `guard`, so both must live as long as the server
// answers requests. What is needed from `settings` is copied, so that object may go away after
// this call.
void installApi(httplib::Server &server, DatabasePool &pool, SignInGuard &guard,
                const ApiSettings &settings)
{
    // Argon2 takes 64 MiB per check; two at a time bounds what a flood of sign-ins can cost.
    static std::counting_semaphore<2> signInSlots(2);

    // The log is optional: an empty function would throw when called, so it is tested for each
    // line.
    const auto say = [log = settings.log](const std::string &line) {
        if (log)
            log(line);
    };

    using Handler = std::function<void(Context &)>;
    // `direct`: a signed-in change that runs outside pool.change() because it must not hold
    // the write lock for long (checking a password) and is never replayed.
    const auto serve = [&pool, say, limit = settings.maxBodyBytes](
                           bool needsAuth, const Handler &handler, const Request &req,
                           Response &res, const httplib::ContentReader *reader,
                           bool direct = false) {
        // A body left unread (refused before reading, or too large) would be taken for the next
        // request on this connection: such a connection is closed after the answer.
        bool bodyUnread = declaresBody(req);
        // The order matters: identify the caller, read the body, then run the handler. An
        // unauthorized caller is thus turned away before any of the body is taken in. Taking the
        // connection inside the try block means a failure there is also answered as JSON.
        try {
            auto db = pool.acquire();
            Context ctx{req, res, *db, std::nullopt, {}};
            if (needsAuth) {
                const std::string token = bearerToken(req);
                // An empty token skips the lookup and ends in the same 401 as an unknown one.
                if (!token.empty())
                    ctx.user = userForToken(*db, token);
                if (!ctx.user)
                    throw ApiError(401, "unauthorized",
                                   "sign in first: send Authorization: Bearer <auth key>");
            }
            if (reader) {
                // The flag is cleared only after readBody() has returned. If it throws, for
                // instance with a 413, the flag stays set and the connection is closed below.
                ctx.body = readBody(req, *reader, limit);
                bodyUnread = false;
            }
            // Without a reader there is no change to make, and without a user there is nobody to
            // file an idempotency key under, so neither goes through applyChange().
            if (!reader || !ctx.user || direct) {
                handler(ctx); // reads, sign-in and approvals
            } else {
                // A change is answered once it is committed. It may run more than once (a
                // transaction the database ended for a deadlock runs again), so it keeps no
                // state of its own between runs.
                pool.change([&](Database &wdb) {
                    // User and body are copied from the first context because this function may
                    // run again, while the reader hands over the body only once. Handlers work on
                    // `wdb` here, so their writes belong to the transaction.
                    Context change{req, res, wdb, ctx.user, ctx.body};
                    applyChange(change, handler);
                });
            }
        } catch (const ApiError &e) {
            // Routes without sign-in get "msg" as well. The login handler catches its own
            // refusals, so this covers those raised earlier, such as a body that is too large.
            sendError(res, e, !needsAuth);
        } catch (const DbError &e) {
            // Three kinds of database error get three answers: a busy database invites another try
            // after a second, a broken constraint is the request's conflict with stored data, and
            // the rest is an internal fault.
            if (e.busy()) {
                res.set_header("Retry-After", "1");
                sendJson(res, 503, errorObject(503, "busy", "the database is busy, try again"));
            } else if (e.constraint()) {
                sendJson(res, 409,
                         errorObject(409, "conflict", "the change conflicts with stored data"));
            } else {
                // The detail goes to the log alone; the client gets a fixed text that reveals
                // nothing of the database.
                say(std::string("database error: ") + e.what());
                sendJson(res, 500, errorObject(500, "internal", "internal error"));
            }
        } catch (const std::exception &e) {
            say(std::string("internal error: ") + e.what());
            sendJson(res, 500, errorObject(500, "internal", "internal error"));
        }
        // Stands after the catch blocks so that it applies to each refusal as well as to success.
        if (bodyUnread)
            res.set_header("Connection", "close");
    };
    // Reads: no body is expected.
    const auto route = [serve](bool needsAuth, Handler handler) {
        // Everything is captured by value, because these lambdas run long after installApi() has
        // returned and its local variables are gone.
        return [serve, needsAuth, handler](const Request &req, Response &res) {
            serve(needsAuth, handler, req, res, nullptr);
        };
    };
    // Changes: httplib hands over the body unread, so the caller is checked first.
    const auto changeRoute = [serve](bool needsAuth, Handler handler) {
        return [serve, needsAuth, handler](const Request &req, Response &res,
                                           const httplib::ContentReader &reader) {
            // The reader is passed by address and used only during this call. A null pointer is
            // how serve recognises a read.
            serve(needsAuth, handler, req, res, &reader);
        };
    };
    // Always needs sign-in, since approvals are recorded for the cashier who asks. The last
    // argument keeps the handler out of pool.change().
    const auto directRoute = [serve](Handler handler) {
        return [serve, handler](const Request &req, Response &res,
                                const httplib::ContentReader &reader) {
            serve(true, handler, req, res, &reader, true);
        };
    };
    const std::string base = kApiBase;

    // --- sign-in --------------------------------------------------------------------------
    server.Post(
        base + "auths/login", changeRoute(false, [&guard, say](Context &c) {
            // Every refusal carries "msg": that is what the sign-in page shows.
            try {
                const Json body = parseBody(c);
                const std::string username = requiredText(body, "username", {100, false, true});
                const std::string password = requiredText(body, "password", {1024});
                // The name comes from the client, so it passes through printable() before it
                // reaches the log. The password is not logged.
                const std::string who =
                    "contact " + printable(username) + " from " + c.req.remote_addr;
                const auto now = SignInGuard::Clock::now();
                // Asked before a slot is taken, so a blocked caller costs no password check. The
                // same `now` is used later to record a failure.
                if (const auto minutes = guard.blockedMinutes(username, c.req.remote_addr, now)) {
                    say("sign-in refused, too many attempts: " + who);
                    const std::string msg =
                        "Too many attempts. Try again in " + std::to_string(*minutes) + " minutes.";
                    Json error = errorObject(429, "too_many_attempts", msg);
                    error["msg"] = msg;
                    // The header counts seconds, so 5 minutes are sent as 300.
                    c.res.set_header("Retry-After", std::to_string(*minutes * 60));
                    sendJson(c.res, 429, error);
                    return;
                }
                // Waits here until one of the two slots is free. A slot must be given back on
                // every way out, or after two losses each further sign-in and approval would wait
                // forever; hence the release in the catch block as well as after it.
                signInSlots.acquire();
                SignIn result;
                try {
                    result = login(c.db, username, password);
                } catch (...) {
                    signInSlots.release();
                    throw;
                }
                signInSlots.release();
                // Success is recorded by name alone, failure by name and address. A failed login
                // is not an exception: its status and body come back in `result` and are sent
                // below like those of a success.
                if (result.ok) {
                    guard.recordSuccess(username);
                    say("sign-in: " + who);
                } else {
                    guard.recordFailure(username, c.req.remote_addr, now);
                    say("sign-in failed, " + result.outcome + ": " + who);
                }
                sendJson(c.res, result.status, result.body);
            } catch (const ApiError &e) {
                sendError(c.res, e, true);
            }
        }));

    // --- categories -----------------------------------------------------------------------
    server.Get(base + "categories", route(true, [](Context &c) {
                   sendPage(c.res, listCategories(c.db, pageOf(c.req)));
               }));
    server.Post(base + "categories", changeRoute(true, [](Context &c) {
                    requireManager(c, "change the catalogue");
                    sendJson(c.res, 201, createCategory(c.db, categoryInput(parseBody(c))));
                }));
    server.Put(base + "categories/([^/]+)", changeRoute(true, [](Context &c) {
                   requireManager(c, "change the catalogue");
                   // The route pattern takes any text without a slash, so a segment such as "abc"
                   // reaches parseId() and gets a 400 that names the problem, not a 404.
                   const auto id = parseId(c.req.matches[1], "the category id");
                   sendJson(c.res, 200, updateCategory(c.db, id, categoryInput(parseBody(c))));
               }));
    server.Delete(base + "categories/([^/]+)", changeRoute(true, [](Context &c) {
                      requireManager(c, "change the catalogue");
                      const auto id = parseId(c.req.matches[1], "the category id");
                      deleteCategory(c.db, id);
                      sendJson(c.res, 200, Json{{"deleted", true}, {"id", id}});
                  }));

    // --- products -------------------------------------------------------------------------
    server.Get(base + "products",
               route(true, [](Context &c) { sendPage(c.res, listProducts(c.db, pageOf(c.req))); }));
    server.Post(base + "products", changeRoute(true, [](Context &c) {
                    requireManager(c, "change the catalogue");
                    const Json product = createProduct(c.db, productInput(parseBody(c), false));
                    // The product goes out as the only element of an array, here and after an
                    // update.
                    sendJson(c.res, 201, Json::array({product}));
                }));
    server.Put(base + "products/([^/]+)", changeRoute(true, [](Context &c) {
                   requireManager(c, "change the catalogue");
                   const auto id = parseId(c.req.matches[1], "the product id");
                   const Json product = updateProduct(c.db, id, productInput(parseBody(c), true));
                   sendJson(c.res, 200, Json::array({product}));
               }));
    server.Delete(
        base + "products/([^/]+)", changeRoute(true, [](Context &c) {
            requireManager(c, "change the catalogue");
            // This path looks like the one for updates but carries a different id: PUT names the
            // product, DELETE the config product.
            const auto configId = parseId(c.req.matches[1], "the config product id");
            deleteProduct(c.db, configId);
            sendJson(c.res, 200, Json{{"deleted", true}, {"config_product_id", configId}});
        }));
    server.Get(base + "product-units",
               route(true, [](Context &c) { sendJson(c.res, 200, listUnits(c.db)); }));

    // --- POS catalogue --------------------------------------------------------------------
    server.Get(base + "pos",
               route(true, [](Context &c) { sendJson(c.res, 200, posCatalogue(c.db)); }));
    server.Get(base + "pos/getitems/([^/]+)", route(true, [](Context &c) {
                   const auto id = parseId(c.req.matches[1], "the category id");
                   sendJson(c.res, 200, itemsOfCategory(c.db, id));
               }));
    // (.+): the decoded path may hold further slashes that belong to the one search segment.
    server.Get(base + "pos/search/(.+)", route(true, [](Context &c) {
                   // The pattern's own match is not used, because it comes from the decoded path.
                   // lastSegment() goes back to the raw target for the text.
                   sendJson(c.res, 200, searchItems(c.db, lastSegment(c.req, 100)));
               }));
    server.Get(base + "pos/get-customer-suggestions/(.+)", route(true, [](Context &c) {
                   sendJson(c.res, 200, customerSuggestions(c.db, lastSegment(c.req, 50)));
               }));

    // --- orders ---------------------------------------------------------------------------
    server.Post(
        base + "pos/create-order", changeRoute(true, [](Context &c) {
            const Json body = parseBody(c);
            const std::string contact = requiredText(body, "customer_no", {16, false, true});
            // Reading the first character is valid because the rule above refuses blank text. The
            // plus is set aside only for the digit check; createOrder() receives the number with
            // it. Sixteen characters are a plus and 15 digits, so "+12345" is checked as "12345".
            const bool plus = contact[0] == '+';
            const std::string digits = contact.substr(plus ? 1 : 0);
            if (digits.size() < 4 || digits.size() > 15 ||
                digits.find_first_not_of("0123456789") != std::string::npos)
                invalid("\"customer_no\" must be a phone number of 4 to 15 digits");
            const std::string name = requiredText(body, "customer_name", {50});
            sendJson(c.res, 200, createOrder(c.db, contact, name, c.user->id, tillOf(body)));
        }));
    // Registers one route per kind of line change around a shared handler. This lambda may capture
    // by reference since it is used only within this function, but the handler it registers copies
    // `change`.
    const auto lineRoute = [&](const char *path, LineChange change) {
        server.Post(base + path, changeRoute(true, [change](Context &c) {
                        const Json body = parseBody(c);
                        const std::string saleNo = saleNumber(body, "saleNo");
                        const auto item = parseId(requiredText(body, "itemId", {16}), "\"itemId\"");
                        sendJson(c.res, 200, changeLine(c.db, saleNo, item, change));
                    }));
    };
    lineRoute("pos/add-items-list", LineChange::Add);
    lineRoute("pos/decrease-items-list", LineChange::Decrease);
    lineRoute("pos/delete-items-list", LineChange::Remove);
    server.Post(base + "pos/add-items-list-barcode", changeRoute(true, [](Context &c) {
                    const Json body = parseBody(c);
                    const std::string saleNo = saleNumber(body, "saleNo");
                    const std::string barcode = requiredText(body, "barcode", {32, false, true});
                    sendJson(c.res, 200, addLineByBarcode(c.db, saleNo, barcode));
                }));
    // Handlers that depend on the time read it from this clock and pass it on. applyChange() does
    // not: it times idempotency keys with unixSeconds() directly.
    const Clock clock = settings.clock ? settings.clock : Clock(unixSeconds);
    server.Post(
        base + "pos/generate-bill", changeRoute(true, [clock](Context &c) {
            const Json body = parseBody(c);
            // The till's computed figures come as JSON numbers and are only checked to be finite
            // here. Tenders and the discount amount come as decimal text and are turned into
            // paise.
            BillInput in;
            in.saleNo = saleNumber(body, "saleno");
            in.subtotal = number(body, "subtotal");
            in.taxAmount = number(body, "tdsamount");
            in.total = number(body, "total");
            in.discountTotal = number(body, "discounttotal");
            in.discountPercent = number(body, "discountpercent");
            in.pay = requiredText(body, "pay", {10});
            in.buyerGstin = rawText(body, "buyer_gstin");
            in.buyerName = text(body, "buyer_name", Need::Optional, {100}).value_or("");
            in.buyerAddress = text(body, "buyer_address", Need::Optional, {300, true}).value_or("");
            in.tenders = tendersOf(body);
            // Absent and null both leave discountAmount as BillInput creates it. As with tenders,
            // presence is tested before operator[] is used on the const body.
            if (body.contains("discount_amount") && !body["discount_amount"].is_null())
                in.discountAmount = moneyText(body["discount_amount"], "\"discount_amount\"");
            in.till = tillOf(body);
            sendJson(c.res, 200, generateBill(c.db, in, actorOf(c, clock())));
        }));
    server.Post(base + "pos/cancel-order", changeRoute(true, [clock](Context &c) {
                    const Json body = parseBody(c);
                    const std::string saleNo = saleNumber(body, "saleno");
                    sendJson(c.res, 200,
                             cancelOrder(c.db, saleNo, actorOf(c, clock()), tillOf(body)));
                }));
    server.Get(base + "orders",
               route(true, [](Context &c) { sendPage(c.res, listOrders(c.db, pageOf(c.req))); }));

    // --- shop and invoices ----------------------------------------------------------------
    server.Get(base + "pos/shop",
               route(true, [](Context &c) { sendJson(c.res, 200, shopJson(shopFacts(c.db))); }));
    // What this server offers beyond the base routes, one member per feature, so a till can
    // tell an older server from a newer one before it offers what the server cannot do.
    server.Get(
        base + "pos/capabilities", route(true, [](Context &c) {
            sendJson(
                c.res, 200,
                Json{{"invoice", true},
                     {"tenders", true},
                     {"returns", true},
                     {"roles", true},
                     {"shifts", true},
                     {"reports", true},
                     {"summary", true}});
        }));
    server.Get(base + "pos/invoice", route(true, [](Context &c) {
                   if (!c.req.has_param("saleno"))
                       badRequest("the query parameter \"saleno\" is missing");
                   const std::string saleNo = c.req.get_param_value("saleno");
                   if (saleNo.empty() || codePoints(saleNo) > 32 || hasControl(saleNo, false))
                       badRequest("\"saleno\" must be a sale number");
                   // The document as it was issued, byte for byte: a reprint never differs.
                   c.res.status = 200;
                   // Sent as stored text and not through sendJson(), because parsing and writing
                   // it again could change the order of members or the spacing.
                   c.res.set_content(invoiceDocument(c.db, saleNo),
                                     "application/json; charset=utf-8");
               }));

    // --- returns and approvals --------------------------------------------------------------
    server.Post(base + "pos/return", changeRoute(true, [clock](Context &c) {
                    const Json body = parseBody(c);
                    ReturnInput in = returnInput(body);
                    // Completes the input that returnInput() started.
                    in.till = tillOf(body);
                    c.res.status = 200;
                    c.res.set_content(returnGoods(c.db, in, actorOf(c, clock())),
                                      "application/json; charset=utf-8");
                }));
    server.Get(base + "pos/returns", route(true, [](Context &c) {
                   c.res.status = 200;
                   c.res.set_content(creditNotesOf(c.db, documentParam(c.req, "saleno")),
                                     "application/json; charset=utf-8");
               }));
    server.Get(base + "pos/credit-note", route(true, [](Context &c) {
                   c.res.status = 200;
                   c.res.set_content(creditNoteDocument(c.db, documentParam(c.req, "no")),
                                     "application/json; charset=utf-8");
               }));
    // Never replayed for an Idempotency-Key, as sign-in is not: the answer holds a token that
    // is kept only as a digest. A repeat makes another approval, which expires unused.
    server.Post(
        base + "pos/approve", directRoute([&guard, say, clock](Context &c) {
            const Json body = parseBody(c);
            const std::string contact = requiredText(body, "contact", {100, false, true});
            const std::string password = requiredText(body, "password", {1024});
            const std::string action = requiredText(body, "action", {10});
            // Checked before the guard and the password, so an unknown action costs no password
            // check and does not count as a failed attempt.
            if (action != "discount" && action != "return" && action != "z_report")
                invalid("\"action\" must be discount, return or z_report");
            const std::string who = "manager " + printable(contact) + " for cashier " +
                                    printable(c.user->contact) + " from " + c.req.remote_addr;
            const auto now = SignInGuard::Clock::now();
            // The same guard as for sign-in, so failed approvals and failed sign-ins for one
            // contact count together.
            if (const auto minutes = guard.blockedMinutes(contact, c.req.remote_addr, now)) {
                say("approval refused, too many attempts: " + who);
                // Set before the throw and kept: sendError() replaces the status and body but
                // leaves headers already set in place.
                c.res.set_header("Retry-After", std::to_string(*minutes * 60));
                throw ApiError(429, "too_many_attempts",
                               "Too many attempts. Try again in " + std::to_string(*minutes) +
                                   " minutes.");
            }
            // Shares the two slots with sign-in, under the same duty to release on every way out.
            signInSlots.acquire();
            Approval result;
            try {
                result = approve(c.db, contact, password, action, c.user->id, clock());
            } catch (...) {
                signInSlots.release();
                throw;
            }
            signInSlots.release();
            say("approval of " + action + " " + result.outcome + ": " + who);
            if (result.wrongCredentials) {
                guard.recordFailure(contact, c.req.remote_addr, now);
                // A 403 and not a 401: the cashier's own token was accepted, and it is the
                // manager's password that failed. A 401 would tell the till that the cashier must
                // sign in again.
                throw ApiError(403, "approval_refused", "Wrong contact or password.");
            }
            // The password was right but the account may not approve, so the guard records neither
            // a failure nor a success.
            if (!result.ok)
                throw ApiError(403, "approval_refused",
                               "Only an active manager's account can approve.");
            guard.recordSuccess(contact);
            sendJson(c.res, 200,
                     Json{{"approval", result.token}, {"expires_in", kApprovalSeconds}});
        }));

    // --- shifts, day reports and the dashboard ----------------------------------------------
    server.Post(base + "pos/shift/open", changeRoute(true, [clock](Context &c) {
                    const Json body = parseBody(c);
                    const std::string till = requiredTill(body);
                    // The underscore is there because float is a keyword in C++.
                    const std::int64_t float_ = drawerAmount(body, "float", true);
                    sendJson(c.res, 200, openShift(c.db, till, float_, actorOf(c, clock())));
                }));
    server.Post(base + "pos/shift/cash", changeRoute(true, [clock](Context &c) {
                    const Json body = parseBody(c);
                    const std::string till = requiredTill(body);
                    const std::string kind = requiredText(body, "kind", {4});
                    if (kind != "in" && kind != "out")
                        invalid("\"kind\" must be in or out");
                    // Zero is refused here; the direction of the movement comes from "kind", not
                    // from a sign.
                    const std::int64_t amount = drawerAmount(body, "amount", false);
                    const std::string reason =
                        text(body, "reason", Need::Optional, {200}).value_or("");
                    sendJson(c.res, 200,
                             shiftCash(c.db, till, kind, amount, reason, actorOf(c, clock())));
                }));
    server.Get(base + "pos/shift/current", route(true, [clock](Context &c) {
                   if (!c.req.has_param("till"))
                       badRequest("the query parameter \"till\" is missing");
                   // The id from the query goes through the same check as one from a body, so both
                   // name the same shift.
                   sendJson(c.res, 200,
                            currentShift(c.db, tillId(c.req.get_param_value("till")), clock()));
               }));
    server.Post(base + "pos/shift/close", changeRoute(true, [clock](Context &c) {
                    const Json body = parseBody(c);
                    const std::string till = requiredTill(body);
                    const CashCount counted = cashCount(body);
                    c.res.status = 200;
                    c.res.set_content(closeShift(c.db, till, counted, actorOf(c, clock())),
                                      "application/json; charset=utf-8");
                }));
    server.Get(base + "pos/report/x", route(true, [clock](Context &c) {
                   // A read: it runs on the pooled connection outside pool.change(), whereas the Z
                   // report below is a change and runs in a transaction.
                   sendJson(c.res, 200, xReport(c.db, clock()));
               }));
    server.Post(base + "pos/report/z", changeRoute(true, [clock](Context &c) {
                    // The body is not read: a Z closes whatever the day holds.
                    c.res.status = 200;
                    c.res.set_content(zReport(c.db, actorOf(c, clock())),
                                      "application/json; charset=utf-8");
                }));
    server.Get(base + "pos/report/z", route(true, [](Context &c) {
                   if (!c.req.has_param("no"))
                       badRequest("the query parameter \"no\" is missing");
                   c.res.status = 200;
                   // The number must be a positive decimal, as for any id, and the stored text is
                   // sent unchanged.
                   c.res.set_content(
                       storedZReport(c.db, parseId(c.req.get_param_value("no"), "\"no\"")),
                       "application/json; charset=utf-8");
               }));
    server.Get(base + "pos/summary", route(true, [clock](Context &c) {
                   sendJson(c.res, 200, summary(c.db, clock()));
               }));

    // Any other change is refused without reading its body, which could be of any size.
    const auto noRoute = [](const Request &req, Response &res, const httplib::ContentReader &) {
        sendJson(res, 404, errorObject(404, "http_404", "no such route"));
        // The body is still waiting on the connection, and its bytes would be read as the start of
        // the next request if the connection stayed open.
        if (declaresBody(req))
            res.set_header("Connection", "close");
    };
    // These must stay last. httplib takes the first pattern that matches in order of registration,
    // so a ".*" placed earlier would answer 404 for the real routes after it.
    server.Post(".*", noRoute);
    server.Put(".*", noRoute);
    server.Patch(".*", noRoute);
    server.Delete(".*", noRoute);
}

} // namespace tillwise
