// DailyQuestionScreens: puts the main menu's daily question on the match screens: the topic on the
// reveal panel ("GameSelect"), the question on "BattleQuestion" without its lifelines and leave button,
// the verdict on "GameResult" without a revive; and the return-to-game button follows the match
// controller.
#pragma once

void InstallDailyQuestionScreens();
