#pragma once

class QDBusConnection;

/// Whether a credential store the keychain library can use answers on `bus`: a Secret Service
/// or KWallet, running or startable on demand. Asking the bus takes milliseconds; a read from a
/// store that is not there waits for its full time-out instead.
bool credentialStoreReachable(const QDBusConnection &bus);
