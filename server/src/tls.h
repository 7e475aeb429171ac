#pragma once

#include <string>

namespace tillwise {

struct TlsFiles
{
    std::string caCert;     // what the tills must trust
    std::string serverCert; // chain served by the server
    std::string serverKey;
};

/// Makes (or reuses) a private CA and a certificate for localhost, 127.0.0.1 and ::1 signed by
/// it, in `dir`. A server certificate that has expired or is about to is issued again from the
/// same CA, so tills that trust the CA keep working. Throws std::runtime_error on failure.
TlsFiles ensureSelfSignedTls(const std::string &dir);

} // namespace tillwise
