// Feeds arbitrary bytes to the SIP parser, the checks, the serializer and the header
// readers; the sanitizers report any read past the input.
#include "sip/sip_digest.h"
#include "sip/sip_parser.h"

#include <cstdint>

using namespace quorvex::sip;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArrayView input(reinterpret_cast<const char*>(data), qsizetype(size));
    const auto result = SipParser::parse(input);
    if (result) {
        const SipMessage& m = *result.message;
        SipParser::check(m);
        (void)m.contacts();
        (void)m.from();
        (void)m.to();
        (void)m.topVia();
        for (const auto& v : m.headerValues("www-authenticate"))
            SipDigestChallenge::parse(v);
        const auto again = SipParser::parse(m.serialize());
        (void)again;
    }
    SipDigestChallenge::parse(input);
    SipNameAddr::parse(input);
    SipUri::parse(input);
    return 0;
}
