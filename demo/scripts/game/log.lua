-- The demo's log: every line goes to the engine log through print, with a tag.
local M = {}

function M.info(text)
    print("[demo] " .. text)
end

return M
