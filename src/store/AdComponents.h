// AdComponents: the advertisement window's binding table, and the ad service of this build wired to
// the manager and to the main menu's offers.
#pragma once

void RegisterAdComponents();
