// The .TVR language for the editor: whole-line keywords, labels, # lines and the blocks, with
// the words and block ends of the language table (words.json is made from it).
import { StreamLanguage } from '@codemirror/language';
import table from './words.json';

const roles = new Map(table.words.map((w) => [w.text, w.role]));
const exactEnd = new Map(table.blocks.map((b) => [b.opening, b]));
const tokenOf = {
  program_start: 'keyword', command: 'keyword', program_end: 'keyword',
  block_end: 'keyword', operand_kind: 'typeName', comparison: 'operator',
};
// Blocks whose lines are text, not commands, and what ends each.
const textBlocks = new Set(['display', 'commentary']);

function trimmedLower(line) {
  return line.replace(/^[ \t]+|[ \t\r]+$/g, '').replace(/[A-Z]/g, (c) => c.toLowerCase());
}

export const tvrLanguage = StreamLanguage.define({
  name: 'talvero',
  startState: () => ({ started: false, block: null }),
  copyState: (s) => ({ started: s.started, block: s.block }),
  token(stream, state) {
    if (!stream.sol()) {
      stream.skipToEnd();
      return null;
    }
    const raw = stream.string;
    const line = trimmedLower(raw);
    stream.skipToEnd();
    if (!state.started) {
      if (line === 'beginprogram') {
        state.started = true;
        return 'keyword';
      }
      return 'comment';
    }
    if (state.block) {
      const block = exactEnd.get(state.block);
      const ends = block.exact_end ? raw.trim() === block.closing : line === block.closing;
      if (ends) {
        const inComment = state.block === 'commentary';
        state.block = null;
        return inComment ? 'comment' : 'keyword';
      }
      return state.block === 'commentary' ? 'comment' : 'string';
    }
    if (textBlocks.has(line)) {
      state.block = line;
      return line === 'commentary' ? 'comment' : 'keyword';
    }
    if (line.startsWith(table.system_mark)) return 'meta';
    if (line.endsWith(table.label_mark)) return 'labelName';
    const role = roles.get(line);
    return role ? tokenOf[role] : null;
  },
  blankLine() {},
});
