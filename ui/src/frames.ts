// When the page draws next: at the next animation frame, or, while the page is hidden and gets no frames,
// as soon as the browser is free (so that a hidden page still plays its sounds and keeps its views).

export type FrameClock = (run: () => void) => void;

export function nextFrame(run: () => void): void {
  const doc = document;
  let done = false;
  const once = () => {
    if (done) return;
    done = true;
    doc.removeEventListener('visibilitychange', hidden);
    run();
  };
  const hidden = () => {
    if (doc.hidden) setTimeout(once);
  };
  if (doc.hidden) {
    setTimeout(once);
    return;
  }
  doc.addEventListener('visibilitychange', hidden);
  requestAnimationFrame(once);
}
