/*
 * Turns the SIP settings in sip.json and the users in tenant.json into the account table and
 * switches for a Kamailio server, with the echo-test account read by its own function and added
 * after the users.
 */
#include "sample-service/sample_pbx.h"

#include "sample-service/sample_service.h"

namespace quorvex::sample {

EchoTestAccount echoTestAccount()
{
    const Json sip = loadData(QStringLiteral("sip.json"));
    const Json echo = json::objectAt(sip, "echo_test");
    EchoTestAccount account;
    account.extension = textAt(echo, "extension_number");
    account.password = textAt(echo, "sip_password");
    account.displayName = textAt(echo, "caller_id_name");
    account.domain = textAt(sip, "domain");
    // The fallback of 700 repeats the default in EchoTestAccount, so change both together.
    account.delayMs = int(_asInt(json::get(echo, "delay_ms"), 700));
    return account;
}

sipserver::KamailioOptions samplePbxOptions()
{
    sipserver::KamailioOptions options;
    options.domain = textAt(loadData(QStringLiteral("sip.json")), "domain");
    options.stun = true;
    options.rpc = true; // the sample service's busy lamps follow its registrations and calls
    for (const Json& user : json::arrayAt(loadData(QStringLiteral("tenant.json")), "users")) {
        const QString extension = textAt(user, "extension_number");
        const QString password = textAt(user, "sip_password");
        // An account needs both values, so a user with an extension but no password is left out of
        // the table.
        if (!extension.isEmpty() && !password.isEmpty())
            options.users.insert(extension, password);
    }
    const EchoTestAccount echo = echoTestAccount();
    options.users.insert(echo.extension, echo.password);
    return options;
}

} // namespace quorvex::sample
