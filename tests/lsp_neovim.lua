-- Neovim as the language server's client: start talvero --lsp for the buffer, wait for the
-- checker's diagnostics, ask where a goto lands, apply a quick fix; the answers go to the file
-- in TALVERO_OUT.
local out = assert(io.open(os.getenv("TALVERO_OUT"), "w"))
local function say(...) out:write(table.concat({ ... }, " "), "\n") end

-- With TALVERO_SNIPPET the editor setup of misc/nvim has started the server already.
local buf = vim.api.nvim_get_current_buf()
local client_id
if os.getenv("TALVERO_SNIPPET") then
  vim.wait(10000, function() return #vim.lsp.buf_get_clients(buf) > 0 end, 20)
  for id, _ in pairs(vim.lsp.buf_get_clients(buf)) do client_id = id end
else
  client_id = vim.lsp.start_client({
    name = "talvero",
    cmd = { os.getenv("TALVERO"), "--lsp" },
    root_dir = vim.fn.getcwd(),
  })
  vim.lsp.buf_attach_client(buf, client_id)
end

local got = vim.wait(10000, function() return #vim.diagnostic.get(buf) > 0 end, 20)
say("diagnostics", tostring(got))
for _, d in ipairs(vim.diagnostic.get(buf)) do
  say("diagnostic", d.lnum, d.col, d.end_col, d.severity, tostring(d.code), d.message)
end

local client = vim.lsp.get_client_by_id(client_id)
local reply = client.request_sync("textDocument/definition", {
  textDocument = { uri = vim.uri_from_bufnr(buf) },
  position = { line = 3, character = 1 },
}, 10000, buf)
local result = reply and reply.result
if result and result.range == nil then result = result[1] end
say("definition", result and result.range.start.line or "none", result and result.range.start.character or "")

-- The quick fix of the finding on line 2, applied as Neovim applies a workspace edit.
local diagnostic = vim.diagnostic.get(buf)[1]
local actions = client.request_sync("textDocument/codeAction", {
  textDocument = { uri = vim.uri_from_bufnr(buf) },
  range = { start = { line = 1, character = 0 }, ["end"] = { line = 1, character = 7 } },
  context = { diagnostics = diagnostic and { diagnostic.user_data.lsp } or {} },
}, 10000, buf)
local chosen
for _, a in ipairs(actions and actions.result or {}) do
  if a.isPreferred then chosen = a end
end
say("action", chosen and chosen.title or "none")
if chosen then vim.lsp.util.apply_workspace_edit(chosen.edit, "utf-16") end
say("fixed", vim.api.nvim_buf_get_lines(buf, 1, 2, false)[1])
client.stop()
vim.wait(2000, function() return client.is_stopped() end, 20)
out:close()
vim.cmd("qall!")
