// The page's own performance marks, which the window tests and benchmarks read.

/** The end of each restore: the frame, or the sign-in screen with its reason, is about to show. */
export const RESTORED_MARK = "vantorix:restored";
