// What owns the engine now: one task at a time, the analysis, the engine's
// move in play, a hint or a review (a later review that runs several
// engines takes the slot as a whole). Giving the engine to a task stops
// the one before it; a task's results count only while it owns the slot.
//   page.task = {kind: "analysis" | "move" | "hint" | "review", handle, onDrop}
// `handle` is the task's own record: the engine client's search, or the
// review's.

// The handle of the task of this kind that owns the engine, or null.
export function taskOf(page, kind) {
    return page.task && page.task.kind === kind ? page.task.handle : null
}

export function ownsEngine(page, handle) {
    return !!page.task && page.task.handle === handle
}

// Stops whatever owns the engine; a task with an `onDrop` is told.
export function dropTask(page) {
    const task = page.task
    page.task = null
    page.engine.cancel()
    if (task && task.onDrop) task.onDrop(task.handle)
}

// Gives the engine to a new task: the one before it is stopped first, then
// `start()` makes the new task's handle.
export function takeEngine(page, kind, start, onDrop = null) {
    dropTask(page)
    const handle = start()
    page.task = { kind, handle, onDrop }
    return handle
}

// A task that has ended gives the slot back (if it still has it).
export function releaseEngine(page, handle) {
    if (ownsEngine(page, handle)) page.task = null
}
