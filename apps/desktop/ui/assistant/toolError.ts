/** A failure whose message is meant for the assistant: it goes back as the tool's text. */
export class AssistantToolError extends Error {
  constructor(message: string) {
    super(message);
    this.name = "AssistantToolError";
  }
}
