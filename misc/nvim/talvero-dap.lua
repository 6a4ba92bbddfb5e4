-- talvero's debugger in Neovim with nvim-dap: talvero --dap as the adapter of .TVR buffers.
-- Put this file in ~/.config/nvim/plugin/ (or source it from init.lua) beside nvim-dap;
-- misc/vim's ftdetect gives *.TVR buffers the filetype talvero. :DapToggleBreakpoint sets a
-- breakpoint (:lua require("dap").set_breakpoint("variable answer equals value yes") one with
-- a condition), :DapContinue starts the script of the buffer in its folder.
local ok, dap = pcall(require, "dap")
if not ok then return end

dap.adapters.talvero = { type = "executable", command = "talvero", args = { "--dap" } }

dap.configurations.talvero = {
  {
    type = "talvero",
    request = "launch",
    name = "Run the script",
    program = "${file}",
    cwd = "${fileDirname}",
    -- args = { "/keep" },        -- keep the .var and .ret files at the end of the run
    -- stopOnEntry = true,        -- stop before the first command
    -- console = "integratedTerminal",  -- the screen and keyboard in a terminal buffer
  },
}
