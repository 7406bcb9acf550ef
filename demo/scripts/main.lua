-- The demo game's main module. The shell calls these functions by name: Init, Preload,
-- UpdatePreload, Start, Update, and the life-cycle notices.
local log = require("game.log")
local preload = require("game.preload")

local Main = {}

local frames = 0

function Main.Init()
    log.info("Init: scripts are running")
    local record = GameClient.UserRecord.GetInstance()
    local launches = record:GetInt("DemoLaunches", 0) + 1
    record:SetInt("DemoLaunches", launches)
    log.info("Init: launch number " .. launches)
end

function Main.Preload()
    return preload.start()
end

function Main.UpdatePreload()
    return preload.poll()
end

function Main.Start()
    log.info("Start: the game takes over")
    local versionUrl = GameClient.GameConfig.GetServerConfig("version_url")
    if versionUrl then
        GameClient.HttpRequest.CreateGetRequest(versionUrl .. "android/version",
            function(body) log.info("Start: the server's resource version is " .. body) end,
            function(err) log.info("Start: the version request failed: " .. err) end)
    end
end

function Main.Update()
    frames = frames + 1
    if frames % 30 == 0 then
        log.info("Update: " .. frames .. " frames played")
    end
end

function Main.OnPause(paused) log.info("OnPause " .. tostring(paused)) end
function Main.OnFocus(focus) log.info("OnFocus " .. tostring(focus)) end
function Main.OnQuit() log.info("OnQuit after " .. frames .. " frames") end
function Main.OnAppLowMemory() log.info("OnAppLowMemory") end

function Main.OnSdkEvent(name, params)
    local parts = {}
    for k, v in pairs(params) do parts[#parts + 1] = k .. "=" .. v end
    table.sort(parts)
    log.info("OnSdkEvent " .. name .. " " .. table.concat(parts, " "))
end

return Main
