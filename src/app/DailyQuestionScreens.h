// DailyQuestionScreens: puts the main menu's daily question on the match screens: the topic on the
// reveal panel ("GameSelect"), the question on "BattleQuestion" without its lifelines and leave button,
// the verdict on "GameResult" without a revive.
#pragma once

void InstallDailyQuestionScreens();
