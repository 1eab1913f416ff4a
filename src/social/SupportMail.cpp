// SupportMail: collecting the details and composing the link.
#include "social/SupportMail.h"

#include "locale/ui/VersionText.h"
#include "persist/Player.h"
#include "platform/core/Settings.h"
#include "platform/device/DeviceDetails.h"
#include "platform/device/MailLink.h"
#include "platform/device/UrlOpener.h"
#include "shell/DeviceInfo.h"

#include <fmt/format.h>

using Platform::MailLink;

// Turns a snapshot of the account, the app version and the device into a mail link and gives it to
// the platform to open. Send reads the address and calls Collect; Link then wraps the text that
// Body composes. Nothing is stored between calls, so each mail describes the state at that moment.
SupportMail::Details SupportMail::Collect() {
    const auto& account = Player::Instance().database.online;
    const auto device = Quarvel::Scenes::DeviceInfo::FromSettings();
    Details details;
    details.name = account.name;
    details.userId = account.userId;
    details.appVersion = Quarvel::Language::VersionText::AppVersion();
    details.operatingSystem = Platform::DeviceDetails::OperatingSystem();
    details.deviceModel = Platform::DeviceDetails::Model();
    details.screenWidth = device.width;
    details.screenHeight = device.height;
    details.diagonalInches = device.DiagonalInches();
    details.buildId = Quarvel::Language::VersionText::BuildId();
    return details;
}

std::string SupportMail::Body(const Details& d) {
    // Applied to each text value, so a line break in a player's name cannot start a line of its
    // own among the details.
    const auto line = [](const std::string& value) { return MailLink::OneLine(value); };
    // The arguments must keep the order of the placeholders. The diagonal is narrowed to float
    // because fmt prints the shortest exact form, which for a computed double can run to many
    // digits.
    return fmt::format(
        "Player: {} ({})\nGame Version: {}\nOS Version: {}\nDevice: {}\nScreen: w{}, h{} ({})\nGame Build: "
        "{}\n\n"
        "Please leave the above debug information intact, it'll allow us to support you better! Please "
        "explain "
        "how we can assist you:\n\n",
        line(d.name), d.userId, line(d.appVersion), line(d.operatingSystem), line(d.deviceModel),
        d.screenWidth, d.screenHeight, static_cast<float>(d.diagonalInches), line(d.buildId));
}

std::string SupportMail::Link(const std::string& address, const Details& details) {
    return MailLink::Build(address, "Vorlo Trivia", Body(details));
}

void SupportMail::Send() {
    const std::string address = Platform::Settings::Instance().GetString("supportMail");
    Platform::UrlOpener::Instance().Open(Link(address, Collect()));
}
