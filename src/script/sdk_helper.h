// The platform's login and account SDK as the shell sees it: the Android activity's text
// messages become the permission flag, the channel id, a quit or SDK events; the events wait
// in a queue that the Playing state drains into the scripts at one event per frame.
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/singleton.h"
#include "core/text_map.h"
#include "platform/lua/reference.h"

struct lua_State;

namespace GameClient {

class SdkHelper : public Singleton<SdkHelper> {
public:
    using Singleton::GetInstance;

    struct SdkEvent {
        std::string _event;
        std::optional<TextMap> _params;  // none for an event without parameters
    };

    // Takes the SDK tag from the activity (none, with an error in the log, when the activity
    // raises) and, unless it is "morvek", the channel id from the configuration ("DitchID");
    // from here a screenshot queues "ScreenShot" with its "path".
    void Start();
    // Delivers the oldest queued event to the scripts' "OnSdkEvent" with its name and a table
    // of its parameters (empty for none). Events wait, in order, until the main module has
    // loaded: one taken off the queue always reaches the scripts.
    void Update();

    const std::string& GetSdkTag() const { return _sdkTag; }
    const std::optional<std::string>& GetDitchID() const { return _ditchID; }
    void SetDitchID(const std::string& value) { _ditchID = value; }
    bool GetPermissionGranted() const { return _permissionGranted; }
    void SetPermissionGranted(bool value) { _permissionGranted = value; }

    // Queues an event; a map of none means no parameters.
    void OnSdkEvent(const std::string& ev, std::optional<TextMap> param);
    // A script's event: the table's pairs in its traversal order, keys and values as text
    // (numbers in decimal, booleans "True"/"False"). Two keys of the same text (1 and "1")
    // or a key or value of another type raise to the script, and nothing is queued.
    void DoSdkEvent(const std::string& ev, const scriptbind::TableRef& paramTable);
    // The activity's message, by the fixed table of message forms (first match wins).
    void OnNativeMessage(const std::string& msg);

    // The empty SDK calls of this build: each takes its arguments and does nothing.
    void CallIOSSdkFunc(const std::string&) {}
    void CallSdkShowMenu(const std::string&, const std::string&) {}
    void CallSetUID(const std::string&) {}
    void CallSetRoleInfo(int, const std::string&, const std::string&, const std::string&, const std::string&) {}
    void CallSdkSendData(int, int, const std::string&, const std::string&, const std::string&, const std::string&, int,
                         int, int, const std::string&, const std::string&) {}
    void CallSdkPay(const std::string&, const std::string&, const std::string&, const std::string&, int, int, int, int,
                    const std::string&, const std::string&, const std::string&, const std::string&, int,
                    const std::string&, const std::string&, const std::string&, const std::string&) {}
    void CommonSendData6(int, const std::string&, const std::string&, const std::string&, const std::string&,
                         const std::string&) {}

    size_t PendingEventCount() const { return _sdkEventList.size(); }
    // Takes the oldest event (the delivery step).
    std::optional<SdkEvent> PopEvent();

private:
    friend class Singleton<SdkHelper>;
    SdkHelper() = default;

    std::deque<SdkEvent> _sdkEventList;
    std::string _sdkTag;
    std::optional<std::string> _ditchID;
    bool _permissionGranted = false;
};

// The script view: the SDK calls, the tag, the channel id and DoSdkEvent; the queue's own
// operations, the permission flag's and Start stay the shell's.
void BindSdkHelper(lua_State* L);
// The event record, "GameClient.SdkHelper.SdkEvent".
void BindSdkEvent(lua_State* L);

}  // namespace GameClient
