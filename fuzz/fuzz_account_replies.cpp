// The plan server's replies to the version check, the login, a registration and a password change.
#include "FuzzInput.h"
#include "plans/Accounts.h"
#include "plans/Login.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto reply = qinglan::fuzz::AsText(data, size);
    const auto version = qinglan::ParseVersionReply(reply);
    (void)qinglan::DecideVersion(version, "1.1.0");
    (void)qinglan::IsLoginAccepted(reply);
    (void)qinglan::LoginFailureText(reply);
    (void)qinglan::ClassifyRegistrationReply(reply);
    (void)qinglan::ClassifyPasswordChangeReply(reply);
    return 0;
}
