#pragma once

#include "receipt.h"

#include <QString>

class QSettings;

/// Where and how receipts print, and what the shop's header says; kept in the preferences store
/// under "printer/" and "shop/". The shop owner sets these on the printer page.
struct PrinterSettings
{
    enum class Kind
    {
        EscPosNetwork,
        EscPosDevice,
        System,
        Pdf
    };

    static constexpr int defaultPort = 9100;

    Kind kind = Kind::EscPosNetwork;
    QString address;
    int port = defaultPort;
    QString device;
    /// Roll width in millimetres: 58 or 80.
    int width = 80;
    bool drawerKick = false;
    bool autoPrint = false;
    /// Paper and PDF: true for an A4 sheet, false for a page the receipt's width.
    bool a4 = false;
    /// Where "Save as PDF" puts receipts.
    QString pdfFolder;

    QString shopName;
    QString shopAddress;
    QString shopPhone;
    QString shopGstin;
    QString footer;

    [[nodiscard]] static PrinterSettings load(QSettings &settings);
    [[nodiscard]] static PrinterSettings load();
    void save(QSettings &settings) const;
    void save() const;

    [[nodiscard]] static QString kindName(Kind kind);
    /// The kind a stored name stands for; network ESC/POS for a name it does not know.
    [[nodiscard]] static Kind kindFromName(const QString &name);

    [[nodiscard]] int columns() const;
    /// Thermal printers' code pages have no rupee sign; paper and PDF do.
    [[nodiscard]] bool rupeeSign() const { return kind == Kind::System || kind == Kind::Pdf; }
    /// The shop's header and footer; who sold and when are the caller's.
    [[nodiscard]] ReceiptFacts shopFacts() const;

    /// Why the settings cannot print as they stand, in words for the shop owner; empty when they
    /// can. Only what the chosen kind uses is checked.
    [[nodiscard]] QString problem() const;

    /// A printer's host name or IP address, no more (no port, no scheme, no spaces).
    [[nodiscard]] static QString addressProblem(const QString &address);
    /// A device path must name an existing character device or regular file by an absolute path;
    /// it is opened as a file, never handed to a shell.
    [[nodiscard]] static QString deviceProblem(const QString &path);
    [[nodiscard]] static QString defaultPdfFolder();
};
