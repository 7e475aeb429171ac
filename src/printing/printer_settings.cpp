/*
 * Moves the printer and shop preferences between QSettings and a PrinterSettings value, and tells
 * whether that value can be printed with. Loading tidies what it reads (trimmed text, defaults for
 * what is missing) but reports nothing; saving writes the fields as they stand under the same
 * keys. Checking is a separate step: problem() picks the checks by kind and returns the first
 * message, or an empty string. columns() and shopFacts() turn the settings into what Receipt
 * takes.
 */
#include "printer_settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

// One row of the table that kindName() and kindFromName() both search, so the two directions
// cannot disagree.
struct KindName
{
    PrinterSettings::Kind kind;
    const char16_t *name;
};

// These names are what save() stores, so changing one makes settings already stored under it load
// as network ESC/POS. A kind without a row would be saved as an empty name and load the same way.
constexpr KindName kindNames[] = {
    {PrinterSettings::Kind::EscPosNetwork, u"escpos-network"},
    {PrinterSettings::Kind::EscPosDevice, u"escpos-device"},
    {PrinterSettings::Kind::System, u"system"},
    {PrinterSettings::Kind::Pdf, u"pdf"},
};

} // namespace

QString PrinterSettings::kindName(Kind kind)
{
    for (const KindName &entry : kindNames) {
        if (entry.kind == kind)
            return QString::fromUtf16(entry.name);
    }
    return {};
}

PrinterSettings::Kind PrinterSettings::kindFromName(const QString &name)
{
    for (const KindName &entry : kindNames) {
        if (name == QString::fromUtf16(entry.name))
            return entry.kind;
    }
    return Kind::EscPosNetwork;
}

QString PrinterSettings::defaultPdfFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + u"/Receipts"_s;
}

PrinterSettings PrinterSettings::load(QSettings &settings)
{
    PrinterSettings s;
    s.kind = kindFromName(settings.value(u"printer/kind"_s).toString());
    s.address = settings.value(u"printer/address"_s).toString().trimmed();
    // Text that is not a number clears `ok` and gives way to the default port. A number out of
    // range, such as 70000, is kept so that problem() can report it.
    bool ok = false;
    const int port = settings.value(u"printer/port"_s, defaultPort).toInt(&ok);
    s.port = ok ? port : defaultPort;
    s.device = settings.value(u"printer/device"_s).toString().trimmed();
    // Only 58 and 80 leave here: a stored 72, or text that reads as 0, becomes 80.
    s.width = settings.value(u"printer/width"_s, 80).toInt() == 58 ? 58 : 80;
    s.drawerKick = settings.value(u"printer/drawerKick"_s, false).toBool();
    s.autoPrint = settings.value(u"printer/autoPrint"_s, false).toBool();
    s.a4 = settings.value(u"printer/paper"_s).toString() == u"a4";
    s.pdfFolder = settings.value(u"printer/pdfFolder"_s).toString().trimmed();
    // Once loaded, the default is an ordinary value, so a later save() stores it as if it had been
    // chosen.
    if (s.pdfFolder.isEmpty())
        s.pdfFolder = defaultPdfFolder();
    s.shopName = settings.value(u"shop/name"_s).toString();
    s.shopAddress = settings.value(u"shop/address"_s).toString();
    s.shopPhone = settings.value(u"shop/phone"_s).toString();
    s.shopGstin = settings.value(u"shop/gstin"_s).toString();
    s.footer = settings.value(u"shop/footer"_s).toString();
    return s;
}

PrinterSettings PrinterSettings::load()
{
    // A default-constructed QSettings takes its location from the application's organisation and
    // application names, which must be set before this runs.
    QSettings settings;
    return load(settings);
}

void PrinterSettings::save(QSettings &settings) const
{
    settings.setValue(u"printer/kind"_s, kindName(kind));
    settings.setValue(u"printer/address"_s, address);
    settings.setValue(u"printer/port"_s, port);
    settings.setValue(u"printer/device"_s, device);
    settings.setValue(u"printer/width"_s, width);
    settings.setValue(u"printer/drawerKick"_s, drawerKick);
    settings.setValue(u"printer/autoPrint"_s, autoPrint);
    settings.setValue(u"printer/paper"_s, a4 ? u"a4"_s : u"receipt"_s);
    settings.setValue(u"printer/pdfFolder"_s, pdfFolder);
    settings.setValue(u"shop/name"_s, shopName);
    settings.setValue(u"shop/address"_s, shopAddress);
    settings.setValue(u"shop/phone"_s, shopPhone);
    settings.setValue(u"shop/gstin"_s, shopGstin);
    settings.setValue(u"shop/footer"_s, footer);
}

void PrinterSettings::save() const
{
    QSettings settings;
    save(settings);
}

int PrinterSettings::columns() const
{
    return width == 58 ? Receipt::columns58mm : Receipt::columns80mm;
}

ReceiptFacts PrinterSettings::shopFacts() const
{
    ReceiptFacts facts;
    facts.shopName = shopName;
    facts.shopAddress = shopAddress;
    facts.shopPhone = shopPhone;
    facts.shopGstin = shopGstin;
    facts.footer = footer;
    return facts;
}

QString PrinterSettings::addressProblem(const QString &address)
{
    if (address.isEmpty())
        return u"No printer address is set."_s;
    // Tried before the host name pattern because an IPv6 address such as fe80::1 has colons, which
    // the pattern refuses.
    if (!QHostAddress(address).isNull())
        return {};
    // Labels of 1 to 63 letters, digits and hyphens, none starting with a hyphen, joined by dots,
    // with one closing dot allowed. "printer-1.local" matches; "printer:9100" does not, because of
    // the colon.
    static const QRegularExpression hostName(
        u"^[A-Za-z0-9]([A-Za-z0-9-]{0,62})(\\.[A-Za-z0-9]([A-Za-z0-9-]{0,62}))*\\.?$"_s);
    // The pattern bounds each label but not how many there are, so the whole length is limited
    // here.
    if (address.size() <= 253 && hostName.match(address).hasMatch())
        return {};
    return u"\"%1\" is not a printer address: give a host name or an IP address."_s.arg(address);
}

QString PrinterSettings::deviceProblem(const QString &path)
{
    if (path.isEmpty())
        return u"No printer device is set."_s;
    if (!QDir::isAbsolutePath(path))
        return u"The printer device must be a full path such as /dev/usb/lp0."_s;
    const QFileInfo info(path);
    if (!info.exists())
        return u"The printer device %1 does not exist."_s.arg(path);
    struct stat st
    {
    };
    // Links are followed first, so the type tested is that of the final target. If the path has
    // vanished since exists(), the canonical path is empty and stat() fails, which gives the
    // message below.
    const QByteArray target = QFile::encodeName(info.canonicalFilePath());
    // Directories, block devices, pipes and sockets are refused here.
    if (::stat(target.constData(), &st) != 0 || !(S_ISCHR(st.st_mode) || S_ISREG(st.st_mode)))
        return u"%1 is not a printer device."_s.arg(path);
    return {};
}

QString PrinterSettings::problem() const
{
    switch (kind) {
    case Kind::EscPosNetwork:
        if (QString p = addressProblem(address); !p.isEmpty())
            return p;
        if (port < 1 || port > 65535)
            return u"The printer port must be between 1 and 65535."_s;
        return {};
    case Kind::EscPosDevice:
        return deviceProblem(device);
    case Kind::Pdf:
        // Only the form of the path is tested, not whether the folder exists.
        if (!QDir::isAbsolutePath(pdfFolder))
            return u"The PDF folder must be a full path."_s;
        return {};
    case Kind::System:
        return {};
    }
    return {};
}
