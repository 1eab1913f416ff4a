// MatchScreenComponents: the binding tables of the question, post-game and level-up screens.
#include "match/screens/MatchScreenComponents.h"

#include "match/screens/GamePostGameWindow.h"
#include "match/screens/GameQuestionWindow.h"
#include "match/screens/LevelUpWindow.h"
#include "match/screens/LifelineObject.h"
#include "match/screens/PlayerObject.h"
#include "match/screens/PostGameParts.h"
#include "match/screens/QuestionAnswer.h"
#include "match/screens/VersusModeWindow.h"

#include "platform/ui/ComponentRegistry.h"

namespace {

using Platform::ComponentType;
using Platform::Need;

// Fields of a base are read through the component's dynamic type, so one table serves every screen that
// derives from it.
ComponentType& ScoreEffectFields(ComponentType& type) {
    // The scoreEffect prefix keeps these names apart from the host's own fields, as the question
    // screen and the player entry each mix ScoreEffect in with settings of their own. The type is
    // handed back so that a caller could go on chaining.
    return type.Field("scoreEffectCorrectStartingColor", &ScoreEffect::correctStartingColor)
        .Field("scoreEffectCorrectTargetColor", &ScoreEffect::correctTargetColor)
        .Field("scoreEffectIncorrectStartingColor", &ScoreEffect::incorrectStartingColor)
        .Field("scoreEffectIncorrectTargetColor", &ScoreEffect::incorrectTargetColor)
        .Field("scoreEffectTargetPosition", &ScoreEffect::targetPosition)
        .Field("scoreEffectAnimationTime", &ScoreEffect::animationTime)
        .Field("scoreEffectAnimationHoldTime", &ScoreEffect::animationHoldTime)
        .Field("scoreEffectEaseType", &ScoreEffect::easeType);
}

// Takes the table of any screen derived from GameQuestionWindow and adds the fields they share.
// Battle and versus both pass through here, so a field added once reaches both, and one marked as
// required must then be present in both layouts.
void QuestionFields(ComponentType& type) {
    using W = GameQuestionWindow;
    // Text and image questions have separate groups and answer parents, and all four are required:
    // one screen must be able to show either kind from one question to the next. Colours, easing,
    // scale and the warning threshold are tuning values and may be left to the members' defaults.
    type.Field("id", &Quarvel::UI::Window::id)
        .Field("questionGroup", &W::questionGroup, Need::Required)
        .Field("questionGroupEase", &W::questionGroupEase)
        .Field("questionTimer", &W::questionTimer, Need::Required)
        .Field("timerFill", &W::timerFill, Need::Required)
        .Field("timerDefaultColor", &W::timerDefaultColor)
        .Field("timerWarningColor", &W::timerWarningColor)
        .Field("timerWarningThreshold", &W::timerWarningThreshold)
        .Field("categoryLabel", &W::categoryLabel, Need::Required)
        .Field("topicLabel", &W::topicLabel, Need::Required)
        .Field("questionNumber", &W::questionNumber, Need::Required)
        .Field("questionLabel", &W::questionLabel, Need::Required)
        .Field("questionImage", &W::questionImage, Need::Required)
        .Field("imagePlaceholder", &W::imagePlaceholder)
        .Field("logicLabel", &W::logicLabel, Need::Required)
        .Field("gemLabel", &W::gemLabel, Need::Required)
        .Field("scoreLabel", &W::scoreLabel, Need::Required)
        .Field("scoreEffectLabel", &W::scoreEffectLabel, Need::Required)
        .Field("textQuestionGroup", &W::textQuestionGroup, Need::Required)
        .Field("imageQuestionGroup", &W::imageQuestionGroup, Need::Required)
        .Field("textAnswerParent", &W::textAnswerParent, Need::Required)
        .Field("imageAnswerParent", &W::imageAnswerParent, Need::Required)
        .Field("answerTemplate", &W::answerTemplate, Need::Required)
        .Field("correctScale", &W::correctScale)
        .Field("correctScaleDuration", &W::correctScaleDuration)
        .Field("reduceLifelineButton", &W::reduceLifelineButton, Need::Required)
        .Field("surveyLifelineButton", &W::surveyLifelineButton, Need::Required)
        .Field("answerLifelineButton", &W::answerLifelineButton, Need::Required)
        .Field("refreshLifelineButton", &W::refreshLifelineButton, Need::Required)
        .Field("bottomGroup", &W::bottomGroup, Need::Required)
        .Field("leaveButton", &W::leaveButton, Need::Required);
    // Adds the flying score's settings to the same table, so they sit on the question screen
    // itself and not on a child component.
    ScoreEffectFields(type);
}

// Shared by the plain reward counter and the experience counter. The canvas group and the value
// label are required; the animation settings and the sound name are not.
void CounterFields(ComponentType& type) {
    using R = RewardCounter;
    type.Field("canvasGroup", &R::canvasGroup, Need::Required)
        .Field("valueLabel", &R::valueLabel, Need::Required)
        .Field("targetScale", &R::targetScale)
        .Field("targetAlpha", &R::targetAlpha)
        .Field("easeType", &R::easeType)
        .Field("animTime", &R::animTime)
        .Field("delayTime", &R::delayTime)
        .Field("soundName", &R::soundName);
}

}  // namespace

void RegisterMatchScreenComponents() {
    // The registry is a single shared instance, the same one that RegisterLobbyComponents fills,
    // so component names from both functions live side by side in it.
    auto& r = Platform::ComponentRegistry::Instance();

    // Battle adds no fields of its own, so the shared table is all it needs.
    QuestionFields(r.Register<BattleModeWindow>("BattleModeWindow"));
    // The reference is kept because this table is filled in two steps: first the shared question
    // fields, then those only the versus screen has.
    auto& versus = r.Register<VersusModeWindow>("VersusModeWindow");
    QuestionFields(versus);
    // The second row is optional, so a layout with a single strip of players can leave it out.
    // Template and parent are required because the entries are made at run time, from the players
    // in the game.
    versus.Field("playerTemplate", &VersusModeWindow::playerTemplate, Need::Required)
        .Field("playerParent", &VersusModeWindow::playerParent, Need::Required)
        .Field("playerSecondRow", &VersusModeWindow::playerSecondRow)
        .Field("playersPerRow", &VersusModeWindow::playersPerRow);

    r.Register<AnswerCount>("AnswerCount").Field("countLabel", &AnswerCount::countLabel, Need::Required);
    // The bot marker is optional here, as it is in PlayerObject, where the code tests for it
    // before use.
    r.Register<TeamAnswer>("TeamAnswer")
        .Field("profilePicture", &TeamAnswer::profilePicture, Need::Required)
        .Field("botMarker", &TeamAnswer::botMarker);
    // Backgrounds and text settings come in threes, for the default, correct and wrong states, and
    // are optional. The parts they are applied to, and both marks, are required.
    r.Register<QuestionAnswer>("QuestionAnswer")
        .Field("answerCount", &QuestionAnswer::answerCount, Need::Required)
        .Field("defaultBackground", &QuestionAnswer::defaultBackground)
        .Field("correctBackground", &QuestionAnswer::correctBackground)
        .Field("wrongBackground", &QuestionAnswer::wrongBackground)
        .Field("defaultText", &QuestionAnswer::defaultText)
        .Field("correctText", &QuestionAnswer::correctText)
        .Field("wrongText", &QuestionAnswer::wrongText)
        .Field("background", &QuestionAnswer::background, Need::Required)
        .Field("button", &QuestionAnswer::button, Need::Required)
        .Field("text", &QuestionAnswer::text, Need::Required)
        .Field("letterLabel", &QuestionAnswer::letterLabel, Need::Required)
        .Field("correctMark", &QuestionAnswer::correctMark, Need::Required)
        .Field("wrongMark", &QuestionAnswer::wrongMark, Need::Required)
        .Field("teamParent", &QuestionAnswer::teamParent, Need::Required)
        .Field("avatarTemplate", &QuestionAnswer::avatarTemplate, Need::Required)
        .Field("surveyGroup", &QuestionAnswer::surveyGroup, Need::Required)
        .Field("surveyLabel", &QuestionAnswer::surveyLabel, Need::Required);
    // Kept by reference so that the score effect's fields can be added after the entry's own.
    auto& player = r.Register<PlayerObject>("PlayerObject");
    player.Field("avatar", &PlayerObject::avatar, Need::Required)
        .Field("botMarker", &PlayerObject::botMarker)
        .Field("playerName", &PlayerObject::playerName, Need::Required)
        .Field("scoreLabel", &PlayerObject::scoreLabel, Need::Required)
        .Field("scoreEffectLabel", &PlayerObject::scoreEffectLabel, Need::Required);
    // The same helper as for the question screen, so a layout sets the effect under the same names
    // in both places, yet each component holds its own values.
    ScoreEffectFields(player);

    // The lifeline's kind must be given: the member starts as Reduce, so a button without it would
    // quietly act as a reduce lifeline. Currency and cost may be left out and then stay at Gems
    // and 0. The button may be left out too, as Bind then looks for one on the same node.
    r.Register<LifelineObject>("LifelineObject")
        .Enum("lifeline", &LifelineObject::type,
              {{"reduce", LifelineType::Reduce},
               {"survey", LifelineType::Survey},
               {"answer", LifelineType::Answer},
               {"refresh", LifelineType::Refresh}},
              Need::Required)
        .Enum("currency", &LifelineObject::currency,
              {{"logic", LifelineCurrency::Logic}, {"gems", LifelineCurrency::Gems}})
        .Field("cost", &LifelineObject::cost)
        .Field("gemSprite", &LifelineObject::gemSprite)
        .Field("logicSprite", &LifelineObject::logicSprite)
        .Field("costImage", &LifelineObject::costImage)
        .Field("costLabel", &LifelineObject::costLabel, Need::Required)
        .Field("buyGroup", &LifelineObject::buyGroup, Need::Required)
        .Field("quantityGroup", &LifelineObject::quantityGroup, Need::Required)
        .Field("quantityLabel", &LifelineObject::quantityLabel, Need::Required)
        .Field("button", &LifelineObject::button);

    // Each row of the point list animates on its own, so the timing, scale and sound settings
    // belong to the row and not to the window.
    r.Register<PointRow>("PointRow")
        .Field("typeLabel", &PointRow::typeLabel, Need::Required)
        .Field("pointLabel", &PointRow::pointLabel, Need::Required)
        .Field("animTime", &PointRow::animTime)
        .Field("scaleDelay", &PointRow::scaleDelay)
        .Field("targetAlpha", &PointRow::targetAlpha)
        .Field("targetScale", &PointRow::targetScale)
        .Field("easeType", &PointRow::easeType)
        .Field("canvasGroup", &PointRow::canvasGroup, Need::Required)
        .Field("soundName", &PointRow::soundName);
    CounterFields(r.Register<RewardCounter>("RewardCounter"));
    // The experience counter takes the common counter fields first and then adds its level, bar
    // and label. Without the CounterFields call a layout could not set its value label or its
    // animation.
    auto& exp = r.Register<ExpRewardCounter>("ExpRewardCounter");
    CounterFields(exp);
    exp.Field("levelLabel", &ExpRewardCounter::levelLabel, Need::Required)
        .Field("expFill", &ExpRewardCounter::expFill, Need::Required)
        .Field("expLabel", &ExpRewardCounter::expLabel, Need::Required);

    using P = GamePostGameWindow;
    // Scores and rewards each have a group and a canvas, all required, so the window can fade from
    // one to the other. The three reward counters are separate fields because experience needs the
    // ExpRewardCounter registered above, with its level and bar.
    r.Register<P>("GamePostGameWindow")
        .Field("id", &Quarvel::UI::Window::id)
        .Field("pointTemplate", &P::pointTemplate, Need::Required)
        .Field("pointParent", &P::pointParent, Need::Required)
        .Field("fadeTime", &P::fadeTime)
        .Field("fadeDelay", &P::fadeDelay)
        .Field("transitionEaseType", &P::transitionEaseType)
        .Field("scoreGroup", &P::scoreGroup, Need::Required)
        .Field("scoreCanvas", &P::scoreCanvas, Need::Required)
        .Field("rewardGroup", &P::rewardGroup, Need::Required)
        .Field("rewardCanvas", &P::rewardCanvas, Need::Required)
        .Field("logicReward", &P::logicReward, Need::Required)
        .Field("gemReward", &P::gemReward, Need::Required)
        .Field("expReward", &P::expReward, Need::Required)
        .Field("actionButton", &P::actionButton, Need::Required)
        .Field("skipButton", &P::skipButton, Need::Required)
        .Field("continueButton", &P::continueButton, Need::Required);

    // Each known reward has its own required icon, while the unknown icon is optional. The skip,
    // survey, reduce and retry icons stand for the four lifelines, under the same words as the
    // profile's stock.
    r.Register<RewardComponent>("RewardComponent")
        .Field("amountLabel", &RewardComponent::amountLabel, Need::Required)
        .Field("nameLabel", &RewardComponent::nameLabel)
        .Field("logicIcon", &RewardComponent::logicIcon, Need::Required)
        .Field("gemIcon", &RewardComponent::gemIcon, Need::Required)
        .Field("ticketIcon", &RewardComponent::ticketIcon, Need::Required)
        .Field("skipIcon", &RewardComponent::skipIcon, Need::Required)
        .Field("surveyIcon", &RewardComponent::surveyIcon, Need::Required)
        .Field("reduceIcon", &RewardComponent::reduceIcon, Need::Required)
        .Field("retryIcon", &RewardComponent::retryIcon, Need::Required)
        .Field("unknownIcon", &RewardComponent::unknownIcon);
    // animTarget and easeType come from ScaleWindow, not SlideWindow as in the lobby, so this
    // table has no direction entries.
    r.Register<LevelUpWindow>("LevelUpWindow")
        .Field("id", &Quarvel::UI::Window::id)
        .Field("animTarget", &Quarvel::UI::ScaleWindow::animTarget)
        .Field("easeType", &Quarvel::UI::ScaleWindow::easeType)
        .Field("levelLabel", &LevelUpWindow::levelLabel, Need::Required)
        .Field("rewardTemplate", &LevelUpWindow::rewardTemplate, Need::Required)
        .Field("rewardParent", &LevelUpWindow::rewardParent, Need::Required)
        .Field("closeButton", &LevelUpWindow::closeButton);
}
