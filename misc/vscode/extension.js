// Starts talvero --lsp for the .TVR files of the workspace (vscode-languageclient).
const { LanguageClient } = require("vscode-languageclient/node");

let client;

function activate(context) {
  client = new LanguageClient("talvero", "talvero",
    { command: "talvero", args: ["--lsp"] },
    { documentSelector: [{ scheme: "file", language: "talvero" }] });
  context.subscriptions.push({ dispose: () => client.stop() });
  return client.start();
}

function deactivate() {
  return client ? client.stop() : undefined;
}

module.exports = { activate, deactivate };
