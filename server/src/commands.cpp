/*
 * Carries out one administration command against the database at a given location and returns an
 * exit code: 0 for done, 1 for failed, 2 for misuse. runCommand() picks a handler by the first
 * word and passes on the whole list, so args[0] is still the command and args[1] the verb.
 * Handlers return 2 for arguments they cannot use, which makes runCommand() print the usage text,
 * and report failures by throwing. cashier() and shop() open the database through openShop(),
 * which migrates its schema first; backupDatabase() opens the SQLite file directly and does not
 * call migrateSchema().
 */
#include "commands.h"

#include "auth.h"
#include "copy_shop.h"
#include "invoice.h"
#include "schema.h"
#include "shop.h"
#include "sqlite_database.h"
#include "store.h"

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <sqlite3.h>
#include <termios.h>
#include <unistd.h>

namespace tillwise {

namespace {

namespace fs = std::filesystem;

// Printed after a command that returns 2. The options are spelled out again by hand in cashier()
// and shop(), so a change there must be repeated here.
constexpr const char *kCommandUsage = R"(commands (each works on the database named by --db):
  cashier add CONTACT [--name NAME] [--role cashier|manager]
                                      create an account (a cashier unless --role manager); the
                                      password is read from the terminal or from standard
                                      input, never from the command line
  cashier passwd CONTACT              set a new password; ends the cashier's signed-in tills
  cashier role CONTACT cashier|manager
                                      change what the account may do, at its next request
  cashier list                        list the cashiers
  cashier disable CONTACT             refuse the cashier's sign-ins and end their signed-in tills
  backup TARGET                       copy the database to TARGET, also while the server runs
  shop show                           show the facts that invoices state about the shop
  migrate-to URL                      copy an SQLite shop into an empty PostgreSQL database
                                      (postgresql://user@host:port/dbname) and check the copy
  shop set [--name NAME] [--address ADDRESS] [--gstin GSTIN] [--state-code NN]
           [--invoice-prefix P] [--composition | --no-composition] [--timezone AREA/CITY]
           [--upi-id NAME@BANK] [--cashier-max-discount PERCENT]
                                      change them (name and address are needed the first
                                      time); options left out keep their value, --gstin ""
                                      removes the GSTIN, --upi-id "" the UPI ID. A cashier
                                      gives at most --cashier-max-discount (10 at first)
                                      without a manager's approval. The next invoice uses them.
)";

// Accepts 4 to 15 ASCII digits after at most one leading plus: "+1234" leaves four digits and
// passes, while "+", "12 345" and the empty string fail. The plus is dropped only for this check;
// callers keep the text as typed.
bool isContact(const std::string &text)
{
    const std::string digits = text.substr(!text.empty() && text[0] == '+' ? 1 : 0);
    return digits.size() >= 4 && digits.size() <= 15 &&
           digits.find_first_not_of("0123456789") == std::string::npos;
}

/// One line, echo off on a terminal so the password does not stay on the screen.
bool readLine(PasswordSource &source, const char *prompt, std::string &line)
{
    termios saved{};
    // When the terminal settings cannot be read there is nothing to restore later, so echo is then
    // left alone and the line is read visibly.
    const bool hide = source.terminal && ::tcgetattr(STDIN_FILENO, &saved) == 0;
    // The prompt goes to the error stream, which keeps it out of the command's regular output when
    // that is redirected.
    if (source.terminal)
        std::cerr << prompt << std::flush;
    if (hide) {
        termios quiet = saved;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    }
    const bool ok = static_cast<bool>(std::getline(source.in, line));
    // Restored before the result is looked at, so that a failed read does not leave the terminal
    // without echo. The line break stands in for the Enter key, which was not echoed either.
    if (hide) {
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
        std::cerr << "\n";
    }
    // Input piped from a file with Windows line ends would otherwise carry the carriage return
    // into the password.
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return ok;
}

// Returns a password that has passed passwordProblem(), or throws. On a terminal it is asked for
// twice, because a typing mistake cannot be seen with echo off; piped input supplies a single line
// and is not asked to repeat it.
std::string readPassword(PasswordSource &source)
{
    std::string password, again;
    if (!readLine(source, "New password (8 to 10 characters): ", password))
        throw std::runtime_error("no password was given on standard input");
    if (const std::string problem = passwordProblem(password); !problem.empty())
        throw std::runtime_error(problem);
    if (source.terminal) {
        if (!readLine(source, "The same again: ", again) || again != password)
            throw std::runtime_error("the two passwords differ");
    }
    return password;
}

/// The shop's database, brought to this server's schema.
std::unique_ptr<Database> openShop(const std::string &location)
{
    auto db = openDatabase(location);
    migrateSchema(*db);
    return db;
}

int cashier(const std::string &location, const std::vector<std::string> &args,
            PasswordSource &source, std::ostream &out)
{
    const std::string verb = args.size() > 1 ? args[1] : "";
    const auto shop = openShop(location);
    Database &db = *shop;
    // Handled ahead of the contact check below, since this is the one verb that names no account.
    if (verb == "list" && args.size() == 2) {
        for (const Cashier &c : listUsers(db))
            out << c.contact << "\t" << c.name << "\t" << (c.disabled ? "disabled" : "active")
                << "\t" << c.signedInTills << " signed-in till(s)\tsince " << c.createdAt << "\t"
                << c.role << "\n";
        return 0;
    }
    // The remaining verbs all take the account as args[2], so it is checked once here. An unknown
    // verb without a valid contact ends here as well.
    if (args.size() < 3 || !isContact(args[2]))
        return 2;
    const std::string &contact = args[2];
    if (verb == "add") {
        std::string name = "cashier";
        // Least rights unless said otherwise: a manager is made on purpose.
        std::string role = "cashier";
        // Options come in pairs from index 3 on. With "add CONTACT --name Asha" the size is 5, so
        // the pair at 3 and 4 is read and the loop ends; with a bare "--name" the size is 4, i + 1
        // reaches it, and the command is refused.
        for (size_t i = 3; i < args.size(); i += 2) {
            if (i + 1 >= args.size())
                return 2;
            if (args[i] == "--name")
                name = args[i + 1];
            else if (args[i] == "--role" && isRole(args[i + 1]))
                role = args[i + 1];
            else
                return 2;
        }
        // The password is asked for only now, after every option has been accepted, so a mistyped
        // option fails before anything is prompted for or written.
        createUser(db, name, contact, "", readPassword(source), role);
        out << "added " << role << " " << contact << "\n";
        return 0;
    }
    if (verb == "passwd" && args.size() == 3) {
        setPassword(db, contact, readPassword(source));
        out << "changed the password of " << contact << "; their tills must sign in again\n";
        return 0;
    }
    if (verb == "role" && args.size() == 4 && isRole(args[3])) {
        setRole(db, contact, args[3]);
        out << contact << " is now a " << args[3] << "\n";
        return 0;
    }
    if (verb == "disable" && args.size() == 3) {
        disableUser(db, contact);
        out << "disabled cashier " << contact << " and ended their signed-in tills\n";
        return 0;
    }
    // Reached by an unknown verb, a wrong number of arguments or, for "role", a role that isRole()
    // refuses.
    return 2;
}

void printShop(const ShopFacts &facts, std::ostream &out)
{
    std::string address = facts.address;
    // Indents each further address line by 16 spaces, the width of the label column, so "12 Main
    // Road\nPune" prints "Pune" right below "12". The search resumes just after the line break it
    // found, which is why the loop ends.
    for (size_t at = address.find('\n'); at != std::string::npos; at = address.find('\n', at + 1))
        address.insert(at + 1, "                ");
    out << "name            " << facts.name << "\n"
        << "address         " << address << "\n"
        << "gstin           " << (facts.gstin.empty() ? "(none)" : facts.gstin) << "\n"
        << "state code      " << facts.stateCode << "\n"
        << "invoice prefix  " << facts.invoicePrefix << "\n"
        << "composition     " << (facts.composition ? "yes" : "no") << "\n"
        << "time zone       " << facts.timezone << "\n"
        << "upi id          " << (facts.upiId.empty() ? "(none)" : facts.upiId) << "\n"
        << "cashier discount up to " << shortRate(facts.cashierMaxDiscountBp) << " %\n"
        << "documents       " << (facts.chargesGst() ? "tax invoices" : "bills of supply") << "\n";
}

int shop(const std::string &location, const std::vector<std::string> &args, std::ostream &out)
{
    const std::string verb = args.size() > 1 ? args[1] : "";
    if (verb == "show" && args.size() == 2) {
        printShop(shopFacts(*openShop(location)), out);
        return 0;
    }
    if (verb != "set" || args.size() < 3)
        return 2;
    // Fields that no option touches stay unset, which is how changeShop() can tell "keep the
    // value" from an empty string given on purpose, as in --gstin "".
    ShopChange change;
    for (size_t i = 2; i < args.size(); ++i) {
        const std::string &option = args[i];
        // These two are complete in themselves and must be dealt with before the value lookup
        // below, which would take the next argument as theirs. If both are given, the last one
        // wins.
        if (option == "--composition" || option == "--no-composition") {
            change.composition = option == "--composition";
            continue;
        }
        // Maps an option to the field it fills; null marks an unknown option.
        std::optional<std::string> *field = option == "--name"             ? &change.name
                                            : option == "--address"        ? &change.address
                                            : option == "--gstin"          ? &change.gstin
                                            : option == "--state-code"     ? &change.stateCode
                                            : option == "--invoice-prefix" ? &change.invoicePrefix
                                            : option == "--timezone"       ? &change.timezone
                                            : option == "--upi-id"         ? &change.upiId
                                            : option == "--cashier-max-discount"
                                                ? &change.cashierMaxDiscount
                                                : nullptr;
        if (!field || i + 1 >= args.size())
            return 2;
        *field = args[++i];
    }
    // The temporary database pointer lives until the end of this statement, so the connection
    // stays open while changeShop() works and closes before the result is printed.
    const ShopFacts facts = changeShop(*openShop(location), change);
    out << "saved; the next invoice states:\n";
    printShop(facts, out);
    return 0;
}

} // namespace

// Copies into a ".part" file beside the target and renames it only once the copy is complete and
// checked, so a file under the target name is never a half-written backup. An existing target is
// refused up front because the rename would silently replace it.
void backupDatabase(const std::string &source, const std::string &target)
{
    if (isPostgresUrl(source))
        throw std::runtime_error("a PostgreSQL database is backed up with pg_dump, as the README"
                                 " of tillwise-server shows");
    if (!fs::exists(source))
        throw std::runtime_error("there is no database at " + source);
    if (fs::exists(target))
        throw std::runtime_error(target + " exists already; name a new file");
    const std::string part = target + ".part";
    // Clears what an interrupted earlier run may have left; removing a file that does not exist is
    // not an error.
    fs::remove(part);
    {
        SqliteDatabase from(source);
        SqliteDatabase to(part);
        sqlite3_backup *copy = sqlite3_backup_init(to.handle(), "main", from.handle(), "main");
        if (!copy)
            throw std::runtime_error(std::string("cannot start the backup: ") +
                                     sqlite3_errmsg(to.handle()));
        // One step copies every page from a single read snapshot: a consistent copy, and in
        // WAL mode the server's writers carry on meanwhile.
        const int rc = sqlite3_backup_step(copy, -1);
        // Must run after a failed step too, as it releases the backup object. The step's own
        // result is kept in rc for the test below.
        sqlite3_backup_finish(copy);
        // With -1 the step asks for all remaining pages, so SQLITE_DONE is the only result that
        // means a full copy; even SQLITE_OK would mean pages are left.
        if (rc != SQLITE_DONE) {
            fs::remove(part);
            throw std::runtime_error(std::string("the backup failed: ") + sqlite3_errstr(rc));
        }
        // SQLite answers with the single row "ok" for a sound file and with descriptions of the
        // damage otherwise, so looking at the first row is enough.
        auto check = to.prepare("PRAGMA integrity_check");
        if (!check.step() || check.text(0) != "ok") {
            fs::remove(part);
            throw std::runtime_error("the copy failed its integrity check");
        }
    }
    // Both databases were closed at the end of the block above, so the file is finished before it
    // gets its final name. Source and target names share a directory, which keeps this a plain
    // rename.
    fs::rename(part, target);
}

int runCommand(const std::string &db, const std::vector<std::string> &args, PasswordSource password,
               std::ostream &out, std::ostream &err)
{
    try {
        // Starts as misuse, so an empty list, an unknown word or a wrong argument count for
        // "backup" and "migrate-to" falls through to the usage text.
        int code = 2;
        if (!args.empty() && args[0] == "cashier") {
            code = cashier(db, args, password, out);
        } else if (!args.empty() && args[0] == "shop") {
            code = shop(db, args, out);
        } else if (args.size() == 2 && args[0] == "backup") {
            backupDatabase(db, args[1]);
            out << "backed up " << db << " to " << args[1] << "\n";
            code = 0;
        } else if (args.size() == 2 && args[0] == "migrate-to") {
            copyShopToPostgres(db, args[1], out);
            code = 0;
        }
        if (code == 2)
            err << "tillwise-server: unknown or incomplete command\n\n" << kCommandUsage;
        return code;
    } catch (const std::exception &e) {
        // Failures print only their reason, without the usage text, because the command itself was
        // understood.
        err << "tillwise-server: " << e.what() << "\n";
        return 1;
    }
}

} // namespace tillwise
