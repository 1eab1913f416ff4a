// GameComponents: the registration functions of every folder that ships layout components.
#include "app/GameComponents.h"

#include "audio/ui/AudioComponents.h"
#include "locale/ui/LocaleComponents.h"
#include "match/screens/LobbyComponents.h"
#include "match/screens/MatchScreenComponents.h"
#include "match/screens/RoundScreenComponents.h"
#include "setup/SetupComponents.h"
#include "shell/ShellComponents.h"
#include "shell/StartupComponents.h"
#include "social/AccountComponents.h"
#include "social/AvatarComponents.h"
#include "social/ChatComponents.h"
#include "social/FriendComponents.h"
#include "social/MenuComponents.h"
#include "social/TeamComponents.h"
#include "store/AdComponents.h"
#include "store/StoreComponents.h"

// Each call leaves it to the folder's own function which components are added, so a component
// added to a function already listed needs no change here. A new registration function needs both
// its include above and a call in this list. Nothing here guards against a second run, so calling
// it once, before the first layout is loaded, is up to the caller.
void RegisterGameComponents() {
    Quarvel::Language::RegisterLocaleComponents();
    Quarvel::Audio::RegisterAudioComponents();
    Quarvel::UI::RegisterShellComponents();
    Quarvel::UI::RegisterStartupComponents();
    RegisterAccountComponents();
    RegisterMenuComponents();
    RegisterFriendComponents();
    RegisterAvatarComponents();
    RegisterChatComponents();
    RegisterTeamComponents();
    RegisterLobbyComponents();
    RegisterMatchScreenComponents();
    RegisterRoundScreenComponents();
    RegisterSetupComponents();
    RegisterStoreComponents();
    RegisterAdComponents();
}
