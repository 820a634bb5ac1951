#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qinglan {

// The rules of the registration and password windows: input checks and reply phrases.

enum class AccountField { Account, Password, OldPassword, NewPassword };

// A refused input: the message (title "提示" or "错误" as the window shows it) and the box to focus.
struct InputProblem
{
    std::string message;
    AccountField focus = AccountField::Account;
};

inline constexpr std::string_view kRegistrationTitle = "用户注册";

std::optional<InputProblem> CheckRegistration(std::string_view account, std::string_view password,
                                              std::string_view repeated);

enum class RegistrationOutcome { IllegalCharacters, NameTaken, Registered, Unrecognised };
// Phrases are tested in this order, so a reply with both "用户名已经存在" and "恭喜您注册成功" is NameTaken.
RegistrationOutcome ClassifyRegistrationReply(std::string_view reply);
// The message of an outcome; empty for Unrecognised, where nothing is shown.
std::string RegistrationMessage(RegistrationOutcome outcome);

std::optional<InputProblem> CheckPasswordChange(std::string_view oldPassword, std::string_view newPassword,
                                                std::string_view repeated);

enum class PasswordChangeOutcome { NoSuchAccount, WrongOldPassword, Changed, Unrecognised };
PasswordChangeOutcome ClassifyPasswordChangeReply(std::string_view reply);
std::string PasswordChangeMessage(PasswordChangeOutcome outcome);

} // namespace qinglan
