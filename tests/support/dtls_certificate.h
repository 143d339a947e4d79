#pragma once

#include <QString>

namespace quorvex::testing {

// A fresh self-signed certificate with its private key (EC P-256), PEM, as a DTLS
// endpoint of its own would have: two test phones in one process otherwise share the
// process's certificate and their fingerprints could not tell them apart.
QString makeDtlsCertificate();

} // namespace quorvex::testing
