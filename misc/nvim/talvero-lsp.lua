-- talvero's language server in Neovim (0.7 or later): the checker's findings as diagnostics,
-- go to definition from a goto's target line, references of a label, hover on a keyword,
-- completion and the labels as symbols. Put this file in ~/.config/nvim/plugin/ (or source
-- it from init.lua); misc/vim's ftdetect gives *.TVR buffers the filetype talvero.
-- The server is started once per directory of scripts and never runs them. For scripts
-- written in a DOS code page, add "--codepage", "437" to cmd.
local clients = {}

local function start_talvero(args)
  local root = vim.fn.fnamemodify(vim.api.nvim_buf_get_name(args.buf), ":p:h")
  local id = clients[root]
  if id == nil or vim.lsp.get_client_by_id(id) == nil then
    id = vim.lsp.start_client({ name = "talvero", cmd = { "talvero", "--lsp" }, root_dir = root })
    clients[root] = id
  end
  if id ~= nil then vim.lsp.buf_attach_client(args.buf, id) end
end

vim.api.nvim_create_autocmd("FileType", { pattern = "talvero", callback = start_talvero })
