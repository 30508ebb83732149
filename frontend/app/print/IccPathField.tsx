import {
  useEffect,
  useLayoutEffect,
  useRef,
  useState,
  type MutableRefObject,
} from "react";
import { flushSync } from "react-dom";

// Typing settles into the print settings this long after the last key, or at once when the
// field loses focus (as it does before Print takes a click or a key).
export const PATH_SETTLE_MS = 250;

interface IccPathFieldProps {
  path: string;
  onSettle: (path: string) => void;
  // Set to what settles the text now, for a Print that must use the text as shown.
  settleRef?: MutableRefObject<(() => void) | null>;
}

// The profile path as typed. Each key changes only this field: the print settings, and all that
// is drawn from them, change once the typing settles, so a key costs no more than this field's
// own drawing. A path set from elsewhere (the browse button) replaces the text. The end of a long
// path, its file name, is what the field shows while it is not being edited.
export function IccPathField({ path, onSettle, settleRef }: IccPathFieldProps) {
  const [text, setText] = useState(path);
  const [shownPath, setShownPath] = useState(path);
  const field = useRef<HTMLInputElement>(null);
  const pending = useRef<{
    text: string;
    timer: ReturnType<typeof setTimeout>;
  } | null>(null);
  const latestOnSettle = useRef(onSettle);
  latestOnSettle.current = onSettle;
  const settledText = useRef(path);

  // The field's own settled text coming back keeps the keys typed since it settled; a path set
  // from elsewhere replaces the text.
  if (path !== shownPath) {
    setShownPath(path);
    if (path !== settledText.current) setText(path);
  }

  const settle = () => {
    const draft = pending.current;
    if (!draft) return;
    clearTimeout(draft.timer);
    pending.current = null;
    settledText.current = draft.text;
    latestOnSettle.current(draft.text);
  };

  const type = (value: string) => {
    setText(value);
    if (pending.current) clearTimeout(pending.current.timer);
    pending.current = {
      text: value,
      // Drawn at once: a Print pressed before a scheduled drawing would print the record the
      // page last drew, without the text that has just settled.
      timer: setTimeout(() => flushSync(settle), PATH_SETTLE_MS),
    };
  };

  useEffect(() => {
    if (!settleRef) return;
    settleRef.current = settle;
    return () => {
      settleRef.current = null;
    };
  });

  // Whatever takes the field away (the panel, the switch) takes the focus first, which settles
  // the text; a timer left over must not write after the field is gone.
  useEffect(
    () => () => {
      if (pending.current) clearTimeout(pending.current.timer);
    },
    [],
  );

  useLayoutEffect(() => {
    const input = field.current;
    if (input && document.activeElement !== input)
      input.scrollLeft = input.scrollWidth;
  }, [text]);

  return (
    <input
      ref={field}
      type="text"
      value={text}
      onChange={(event) => type(event.target.value)}
      onBlur={(event) => {
        settle();
        event.currentTarget.scrollLeft = event.currentTarget.scrollWidth;
      }}
      placeholder="Enter ICC profile path"
      className="min-w-0 flex-1 rounded border border-apple-button px-2 py-1.5 text-sm outline-none focus:border-apple-blue"
    />
  );
}
