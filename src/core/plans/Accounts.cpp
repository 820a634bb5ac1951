/*
 * Checks registration and password-change input before anything is sent, and turns the server's
 * replies into outcomes and the messages shown for them. Each check returns the first problem it
 * meets, together with the box to focus, or nothing. Each classifier searches the reply for fixed
 * phrases in a set order and falls back to Unrecognised, whose message is empty.
 */
#include "Accounts.h"

#include "PlanReplies.h"

namespace qinglan {

std::optional<InputProblem> CheckRegistration(std::string_view account, std::string_view password,
                                              std::string_view repeated)
{
    // Account checks come first, so a bad account is reported even when the passwords also differ;
    // an empty account passes.
    if (Contains(account, "'") || Contains(account, " "))
        return InputProblem{"用户名只能用中英文或数字。", AccountField::Account};
    if (password != repeated)
        return InputProblem{"两次输入的密码不一致,请重新填写。", AccountField::Password};
    return std::nullopt;
}

RegistrationOutcome ClassifyRegistrationReply(std::string_view reply)
{
    // 非法字符 is tested first, so it wins over any other phrase in the same reply.
    if (Contains(reply, "非法字符"))
        return RegistrationOutcome::IllegalCharacters;
    if (Contains(reply, "用户名已经存在"))
        return RegistrationOutcome::NameTaken;
    if (Contains(reply, "恭喜您注册成功"))
        return RegistrationOutcome::Registered;
    return RegistrationOutcome::Unrecognised;
}

std::string RegistrationMessage(RegistrationOutcome outcome)
{
    switch (outcome) {
    case RegistrationOutcome::IllegalCharacters: return "用户名或密码包含非法字符，注册失败。";
    case RegistrationOutcome::NameTaken: return "用户名已存在，请重新填写。";
    case RegistrationOutcome::Registered: return "恭喜您，注册成功。";
    case RegistrationOutcome::Unrecognised: break;
    }
    return {};
}

std::optional<InputProblem> CheckPasswordChange(std::string_view oldPassword, std::string_view newPassword,
                                                std::string_view repeated)
{
    // The order decides which box gets focus: missing text before a mismatch, and a mismatch
    // before a quote. A blank new or repeated password focuses the new-password box.
    if (oldPassword.empty())
        return InputProblem{"请填写完整的密码。", AccountField::OldPassword};
    if (newPassword.empty() || repeated.empty())
        return InputProblem{"请填写完整的密码。", AccountField::NewPassword};
    if (newPassword != repeated)
        return InputProblem{"两次输入的新密码不一致。", AccountField::NewPassword};
    if (Contains(oldPassword, "'"))
        return InputProblem{"密码中存在非法字符。", AccountField::OldPassword};
    if (Contains(newPassword, "'"))
        return InputProblem{"密码中存在非法字符。", AccountField::NewPassword};
    return std::nullopt;
}

PasswordChangeOutcome ClassifyPasswordChangeReply(std::string_view reply)
{
    // Tested in this order; a reply with none of the phrases is Unrecognised.
    if (Contains(reply, "用户名不存在"))
        return PasswordChangeOutcome::NoSuchAccount;
    if (Contains(reply, "旧密码不正确"))
        return PasswordChangeOutcome::WrongOldPassword;
    if (Contains(reply, "密码修改成功"))
        return PasswordChangeOutcome::Changed;
    return PasswordChangeOutcome::Unrecognised;
}

std::string PasswordChangeMessage(PasswordChangeOutcome outcome)
{
    switch (outcome) {
    case PasswordChangeOutcome::NoSuchAccount: return "用户名不存在。";
    case PasswordChangeOutcome::WrongOldPassword: return "旧密码不正确。";
    case PasswordChangeOutcome::Changed: return "密码修改成功";
    case PasswordChangeOutcome::Unrecognised: break;
    }
    return {};
}

} // namespace qinglan
