// Starts talvero --lsp for the .TVR files of the workspace (vscode-languageclient), and
// talvero --dap for their debugging.
const vscode = require("vscode");
const { LanguageClient } = require("vscode-languageclient/node");

let client;

function activate(context) {
  client = new LanguageClient("talvero", "talvero",
    { command: "talvero", args: ["--lsp"] },
    { documentSelector: [{ scheme: "file", language: "talvero" }] });
  context.subscriptions.push({ dispose: () => client.stop() });
  // Found along PATH, as the language server is.
  context.subscriptions.push(vscode.debug.registerDebugAdapterDescriptorFactory("talvero", {
    createDebugAdapterDescriptor: () => new vscode.DebugAdapterExecutable("talvero", ["--dap"]),
  }));
  return client.start();
}

function deactivate() {
  return client ? client.stop() : undefined;
}

module.exports = { activate, deactivate };
