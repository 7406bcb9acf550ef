-- Loads the demo's own bundle through asset management and counts what has finished.
local M = {}

local requests = {}
local done = 0

-- The assets the game loads before it starts: bundle and asset names.
local wanted = {
    {"game/hero.ab", "hero_info"},
    {"game/hero.ab", "hero_icon"},
}

function M.start()
    local assets = GameClient.AssetManager.GetInstance()
    for _, w in ipairs(wanted) do
        requests[#requests + 1] = assets:LoadAssetAsync(w[1], w[2])
    end
    return #wanted
end

function M.poll()
    local assets = GameClient.AssetManager.GetInstance()
    while true do
        local id, ok = assets:GetFinishRequest()
        if id == 0 then break end
        done = done + 1
        local info = assets:GetTextAsset("game/hero.ab", "hero_info")
        print("[demo] preload: request " .. id .. (ok and " loaded" or " failed") ..
              (info and (", hero: " .. info.text) or ""))
    end
    return done
end

return M
