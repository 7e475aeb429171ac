#pragma once

#include <QByteArray>

class Receipt;

/// A receipt as the raw bytes an ESC/POS thermal printer takes: reset, code page, each line with
/// its alignment, weight and height, then a feed and a partial cut. Text goes out in the printer's
/// Windows-1252 code page; a character outside it prints as "?".
namespace EscPosEncoder {

/// The command that opens a cash drawer on the printer's drawer port (pin 2, 50 ms on, 500 ms off).
[[nodiscard]] QByteArray drawerKick();
/// `openDrawer`: the drawer kick goes first, so the drawer opens while the receipt prints.
[[nodiscard]] QByteArray encode(const Receipt &receipt, bool openDrawer);

} // namespace EscPosEncoder
