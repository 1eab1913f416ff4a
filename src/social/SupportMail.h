// SupportMail: the support mail the main menu and the options screen compose: to the "supportMail"
// setting, subject "Vorlo Trivia", a body of account and device details the support team asks for,
// then room for the player's own words.
#pragma once

#include <cstdint>
#include <string>

struct SupportMail {
    struct Details {
        std::string name;
        std::uint32_t userId = 0;
        std::string appVersion;
        std::string operatingSystem;
        std::string deviceModel;
        int screenWidth = 0;
        int screenHeight = 0;
        double diagonalInches = 0;
        std::string buildId;
    };

    // The details of this device and the signed-in account.
    static Details Collect();
    // The body: one detail a line. A value never spans lines (line breaks in a name become spaces).
    static std::string Body(const Details& details);
    // The "mailto:" link, subject and body percent-encoded.
    static std::string Link(const std::string& address, const Details& details);
    // Opens the link of Collect() to the "supportMail" setting.
    static void Send();
};
